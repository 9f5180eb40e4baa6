#pragma once

#include "app/support/FilePath.h"

#include <QString>

#include <cstdint>

namespace minutari::app {

// Room held back on the library's disk while a recording runs. Saving a recording converts its tracks to
// Opus beside the WAV files before these go, and ends its window video with a last fragment and an index,
// so a recording stopped by a full disk would have no room left to be saved; the reserve is given back just
// before the window video ends and the conversion starts. It is a file without a name, so that the system
// frees it whatever way the process ends.
class DiskReserve {
 public:
  // The database's journal and the files' headers, and both Opus tracks (24 kbit/s each) with room to spare.
  static constexpr int64_t fixedBytes = 8 * 1000 * 1000;
  // The window video's last fragment (a second of pictures at most, a key frame among them) and its index,
  // for a window of up to 4K; held whether or not a window is recorded, since one may be chosen at any time.
  static constexpr int64_t videoEndBytes = 8 * 1000 * 1000;
  static constexpr int64_t bytesPerRecordedSecond = 2 * 4000;
  static int64_t bytesFor(double recordedSeconds);

  DiskReserve() = default;
  ~DiskReserve();
  DiskReserve(const DiskReserve&) = delete;
  DiskReserve& operator=(const DiskReserve&) = delete;

  // Holds `bytes` on the disk of `folder`, taking more when it already holds less; false when the disk has
  // not that much left or the folder cannot hold a file, with the reason in `failure`.
  bool hold(const FilePath& folder, int64_t bytes);
  int64_t held() const { return held_; }
  void release();
  const QString& failure() const { return failure_; }
  // Whether the last hold failed for want of room.
  bool outOfSpace() const { return outOfSpace_; }

 private:
  bool open(const FilePath& folder);

  int file_ = -1;
  int64_t held_ = 0;
  QString failure_;
  bool outOfSpace_ = false;
};

}  // namespace minutari::app
