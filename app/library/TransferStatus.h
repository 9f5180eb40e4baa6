#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace minutari::app {

// What a running import or export is doing ("Exporting “Weekly sync”…"), shown at the foot of the library
// window while it runs; none when no transfer is under way. Written by the transfers themselves.
class TransferStatus : public QObject {
  Q_OBJECT
  Q_PROPERTY(std::optional<QString> exportStatus READ exportStatus WRITE setExportStatus NOTIFY exportStatusChanged)

 public:
  explicit TransferStatus(QObject* parent = nullptr);

  std::optional<QString> exportStatus() const { return exportStatus_; }
  void setExportStatus(std::optional<QString> status);

 Q_SIGNALS:
  void exportStatusChanged();

 private:
  std::optional<QString> exportStatus_;
};

}  // namespace minutari::app
