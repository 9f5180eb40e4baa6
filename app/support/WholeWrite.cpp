#include "app/support/WholeWrite.h"

#include <QSaveFile>

namespace minutari::app::WholeWrite {

std::expected<void, QString> write(QFileDevice& file, QByteArrayView bytes) {
  while (!bytes.isEmpty()) {
    const qint64 written = file.write(bytes.data(), bytes.size());
    if (written <= 0) return std::unexpected(file.errorString());
    bytes = bytes.sliced(written);
  }
  return {};
}

std::expected<void, QString> save(const QString& path, QByteArrayView contents) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return std::unexpected(file.errorString());
  if (auto written = write(file, contents); !written) return written;
  if (!file.commit()) return std::unexpected(file.errorString());
  return {};
}

}  // namespace minutari::app::WholeWrite
