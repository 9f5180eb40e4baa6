#include "app/recording/DiskSpace.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

#include <algorithm>

namespace minutari::app::DiskSpace {

namespace {

QString sizeText(int64_t bytes) { return QLocale::system().formattedDataSize(bytes, 0, QLocale::DataSizeSIFormat); }

}  // namespace

int64_t bytesPerSecond(bool withVideo) { return audioBytesPerSecond + (withVideo ? videoBytesPerSecond : 0); }

std::optional<int64_t> freeBytes(const QString& folder) {
  // The library's folder is made by the first recording: until then its nearest existing parent decides.
  QString existing = QDir::cleanPath(QDir(folder).absolutePath());
  while (!QFileInfo::exists(existing)) {
    const QString parent = QFileInfo(existing).path();
    if (parent == existing) break;
    existing = parent;
  }
  const QStorageInfo storage(existing);
  if (!storage.isValid() || !storage.isReady()) return std::nullopt;
  return storage.bytesAvailable();
}

std::optional<QString> startRefusal(int64_t freeBytes, int64_t bytesPerSecond, const QString& folder) {
  const int64_t needed = std::max(floorBytes, warningSeconds * bytesPerSecond);
  if (freeBytes >= needed) return std::nullopt;
  return QStringLiteral("Not enough disk space to record: %1 free in %2, %3 needed")
      .arg(sizeText(freeBytes), folder, sizeText(needed));
}

bool runningLow(int64_t freeBytes, int64_t bytesPerSecond) { return freeBytes < warningSeconds * bytesPerSecond; }

QString lowWarning(int64_t freeBytes, int64_t bytesPerSecond) {
  const int64_t minutes = freeBytes / std::max<int64_t>(1, bytesPerSecond) / 60;
  return QStringLiteral("Disk almost full — about %1 min of recording left").arg(minutes);
}

QString fullReason() { return QStringLiteral("Recording stopped: the disk is full"); }

QString writeFailureReason(const QString& folder, const QString& error) {
  const auto free = freeBytes(folder);
  if (free && *free < megabyte) return fullReason();
  return QStringLiteral("Recording stopped: the system audio could not be written (%1)").arg(error);
}

}  // namespace minutari::app::DiskSpace
