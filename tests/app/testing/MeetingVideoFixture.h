#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <expected>

namespace minutari::app {

// A recorded call's window as a meeting recorder sees it: a 2×2 gallery of name tiles, the speaking tile
// framed in a meeting application's accent blue, the frame moving to the next tile every `turnSeconds`.
struct GalleryVideo {
  QStringList names;
  double seconds = 8;
  double turnSeconds = 4;
  int framesPerSecond = 10;
  QSize size{1280, 720};

  // The tile framed at `seconds`, and a tile's centre in per-mille of the width.
  int speakingTile(double at) const;
  int tileCentreX(int tile) const;
};

// Writes it as HEVC in MP4, the window recorder's own format.
std::expected<void, QString> writeMeetingVideo(const QString& path, const GalleryVideo& video);

// A copy of the video at `from` as a phone stores it: pictures turned a quarter clockwise, with a display
// matrix that turns them back for showing, the way FFmpeg's own tools read it.
std::expected<void, QString> writeTurnedCopy(const QString& from, const QString& to);

}  // namespace minutari::app
