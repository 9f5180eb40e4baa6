#pragma once

#include <QSize>
#include <QString>

#include <expected>

namespace minutari::app {

// The largest picture of an imported video; smaller ones keep their size.
inline constexpr QSize maxImportVideoSize{1920, 1080};

// Fits `source` within `maxImportVideoSize`, keeping its shape, in even pixel counts as H.264 needs.
QSize fittedVideoSize(QSize source);

// Writes one video stream of `sourcePath` into a video-only H.264 MP4 at `mp4Path`, index first, keeping
// the stream's rotation. The caller drops the file on failure.
std::expected<void, QString> exportVideoOnlyH264(const QString& sourcePath, int stream, const QString& mp4Path);

}  // namespace minutari::app
