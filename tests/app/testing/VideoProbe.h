#pragma once

#include <QJsonArray>
#include <QString>

namespace minutari::test {

// What ffprobe reads of a video file: its streams, its length and how many frames it holds.
struct VideoProbe {
  QJsonArray streams;
  double duration = 0;
  int frames = 0;
  // How ffprobe ended and what it said on its error output, for a failure message.
  QString errors;
};

VideoProbe probeVideo(const QString& path);

}  // namespace minutari::test
