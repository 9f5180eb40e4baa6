#include "app/recording/DiskReserve.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace minutari::app {

namespace {

QString systemError(const char* step, int code) {
  return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(code)));
}

}  // namespace

int64_t DiskReserve::bytesFor(double recordedSeconds) {
  return fixedBytes + videoEndBytes + static_cast<int64_t>(std::ceil(std::max(0.0, recordedSeconds))) * bytesPerRecordedSecond;
}

DiskReserve::~DiskReserve() { release(); }

bool DiskReserve::open(const FilePath& folder) {
  const QByteArray& where = folder.bytes();
  file_ = ::open(where.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (file_ >= 0) return true;
  // File systems without unnamed files: a named one, unlinked at once.
  QByteArray pattern = where + "/.minutari-reserve-XXXXXX";
  file_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (file_ < 0) {
    failure_ = systemError("create reserve", errno);
    return false;
  }
  ::unlink(pattern.constData());
  return true;
}

bool DiskReserve::hold(const FilePath& folder, int64_t bytes) {
  failure_.clear();
  outOfSpace_ = false;
  if (file_ < 0 && !open(folder)) return false;
  if (bytes <= held_) return true;
  const int allocated = ::posix_fallocate(file_, held_, bytes - held_);
  if (allocated != 0) {
    failure_ = systemError("reserve disk space", allocated);
    outOfSpace_ = allocated == ENOSPC;
    return false;
  }
  held_ = bytes;
  return true;
}

void DiskReserve::release() {
  if (file_ >= 0) ::close(file_);
  file_ = -1;
  held_ = 0;
}

}  // namespace minutari::app
