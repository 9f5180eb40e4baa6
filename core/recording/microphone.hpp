#pragma once

#include "core/capture/track_clock.hpp"
#include "core/error.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace minutari::recording {

struct MicrophoneLoss {
  // The input recorded in place of the one that went away; empty while there is none.
  std::string replacement;
  bool operator==(const MicrophoneLoss&) const = default;
};

// A stretch of the microphone's track that holds silence for audio that never came, from its start.
struct MissedStretch {
  std::chrono::milliseconds from{};
  std::chrono::milliseconds length{};
  bool operator==(const MissedStretch&) const = default;
};

// What the orchestrator needs of the microphone recorder.
class Microphone {
 public:
  virtual ~Microphone() = default;

  // `origin`: the recording's time zero, which the system track shares.
  virtual Result<void> start(const std::filesystem::path& wav, std::optional<capture::TrackClock::Instant> origin) = 0;
  // Ends the capture and completes the WAV.
  virtual Result<void> stop() = 0;
  // Whether there is a capture to stop: a stream, or a WAV still open after its stream was lost.
  virtual bool capturing() const = 0;
  // 0.0 to 1.0, read without locks.
  virtual float level() const = 0;
  // None unless the input went away during this capture.
  virtual std::optional<MicrophoneLoss> loss() const { return std::nullopt; }
  // The stretches of silence the track got for audio that never came, so far: while it records, and after
  // the stop until the next start.
  virtual std::vector<MissedStretch> missed() const { return {}; }
};

// The process's microphone recorder seen through this interface; never destroyed.
Microphone& process_microphone();

}  // namespace minutari::recording
