#pragma once

#include "app/support/FilePath.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace minutari::app {

// Reads the participants' names from a meeting's window video and stores them with the meeting. The
// recording controller starts a reading when a recording with a video is saved, the library model when the
// user asks for one; both go through the app-wide reader so tests can script it.
class VideoNameReading {
 public:
  // How many names were stored; nothing when the video gave none or the reading failed. Called later, on
  // the GUI thread, exactly once.
  using Done = std::function<void(std::optional<int> storedNames)>;

  virtual ~VideoNameReading() = default;
  virtual void attribute(const QString& meetingID, const FilePath& videoPath, int baseline, int maxFrames,
                         Done done) = 0;
};

// The reader in use. Until a real one is installed it reads nothing and answers none.
VideoNameReading& videoNameReading();
// Installs `reading` app-wide (the application at start-up, tests around a case); none restores the
// default. Call on the GUI thread while no reading runs.
void installVideoNameReading(std::unique_ptr<VideoNameReading> reading);

}  // namespace minutari::app
