#pragma once

#include "app/support/FilePath.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace minutari::app {

// Room on the disk for the recording's files. A recording needs its two WAV tracks (and the window video
// when one is made) as it goes; it is refused when there is not room for ten minutes of it, or 200 MB,
// and the user is warned once it has less than ten minutes left.
namespace DiskSpace {

constexpr int64_t megabyte = 1000 * 1000;
constexpr int64_t floorBytes = 200 * megabyte;
constexpr int64_t warningSeconds = 10 * 60;
// Both tracks at 48 kHz, 16-bit, stereo at most.
constexpr int64_t audioBytesPerSecond = 2 * 48000 * 2 * 2;
// The window video's usual rate, with room to spare.
constexpr int64_t videoBytesPerSecond = 500 * 1000;

int64_t bytesPerSecond(bool withVideo);
// What the file system holding `folder` has free for us; none when it cannot be read.
std::optional<int64_t> freeBytes(const FilePath& folder);
// The text refusing a start, or none when there is room.
std::optional<QString> startRefusal(int64_t freeBytes, int64_t bytesPerSecond, const FilePath& folder);
bool runningLow(int64_t freeBytes, int64_t bytesPerSecond);
// The texts shown while the disk runs low and when it ran full.
QString lowWarning(int64_t freeBytes, int64_t bytesPerSecond);
QString fullReason();
// Why a recording whose system audio could not be written in `folder` stopped: a full disk when there is
// less than a megabyte left, else the write's own `error`.
QString writeFailureReason(const FilePath& folder, const QString& error);

}  // namespace DiskSpace

}  // namespace minutari::app
