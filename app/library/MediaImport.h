#pragma once

#include <QString>

#include <cstdint>
#include <expected>
#include <optional>

namespace minutari::app {

// What the core's media import takes: scratch files and the source's length and start.
struct PreparedImport {
  QString wavPath;
  // Absent when the source has no pictures or they could not be exported.
  std::optional<QString> videoPath;
  int64_t durationSecs = 0;
  int64_t startedAt = 0;

  // Deletes the scratch files, once the core has made its own copies; files already gone are no matter.
  void cleanup() const;
};

// Turns any audio or video file into a 48000 Hz mono 16-bit WAV of its first sound track and a video-only
// MP4 of its first picture track, as scratch files in the temporary folder. Blocking: run it off the GUI
// thread. A failure is a sentence for the user and leaves no scratch file behind.
namespace MediaImport {

std::expected<PreparedImport, QString> prepare(const QString& sourcePath);

// "mnut-import-<new UUID in upper case>.<extension>" in the temporary folder.
QString scratchPath(const QString& extension);

// Whole seconds, halves away from zero, never negative; a length the file does not give counts as 0.
int64_t roundedDuration(double seconds);

}  // namespace MediaImport

}  // namespace minutari::app
