#include "app/library/TransferStatus.h"

#include "app/support/Published.h"

namespace minutari::app {

TransferStatus::TransferStatus(QObject* parent) : QObject(parent) {}

void TransferStatus::setExportStatus(std::optional<QString> status) {
  publish(this, exportStatus_, std::move(status), &TransferStatus::exportStatusChanged);
}

}  // namespace minutari::app
