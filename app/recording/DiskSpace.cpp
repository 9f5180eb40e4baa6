#include "app/recording/DiskSpace.h"

#include <QLocale>

#include <sys/statvfs.h>

#include <algorithm>

namespace minutari::app::DiskSpace {

namespace {

QString sizeText(int64_t bytes) { return QLocale::system().formattedDataSize(bytes, 0, QLocale::DataSizeSIFormat); }

}  // namespace

int64_t bytesPerSecond(bool withVideo) { return audioBytesPerSecond + (withVideo ? videoBytesPerSecond : 0); }

std::optional<int64_t> freeBytes(const FilePath& folder) {
  // The library's folder is made by the first recording: until then its nearest existing parent decides.
  FilePath existing = folder;
  while (!existing.exists() && existing.bytes().size() > 1) existing = existing.parent();
  struct statvfs storage {};
  if (existing.isEmpty() || ::statvfs(existing.bytes().constData(), &storage) != 0) return std::nullopt;
  return static_cast<int64_t>(storage.f_bavail) * static_cast<int64_t>(storage.f_frsize);
}

std::optional<QString> startRefusal(int64_t freeBytes, int64_t bytesPerSecond, const FilePath& folder) {
  const int64_t needed = std::max(floorBytes, warningSeconds * bytesPerSecond);
  if (freeBytes >= needed) return std::nullopt;
  return QStringLiteral("Not enough disk space to record: %1 free in %2, %3 needed")
      .arg(sizeText(freeBytes), folder.shown(), sizeText(needed));
}

bool runningLow(int64_t freeBytes, int64_t bytesPerSecond) { return freeBytes < warningSeconds * bytesPerSecond; }

QString lowWarning(int64_t freeBytes, int64_t bytesPerSecond) {
  const int64_t minutes = freeBytes / std::max<int64_t>(1, bytesPerSecond) / 60;
  return QStringLiteral("Disk almost full — about %1 min of recording left").arg(minutes);
}

QString fullReason() { return QStringLiteral("Recording stopped: the disk is full"); }

QString writeFailureReason(const FilePath& folder, const QString& error) {
  const auto free = freeBytes(folder);
  if (free && *free < megabyte) return fullReason();
  return QStringLiteral("Recording stopped: the system audio could not be written (%1)").arg(error);
}

}  // namespace minutari::app::DiskSpace
