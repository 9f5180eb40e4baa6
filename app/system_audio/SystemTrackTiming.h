#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace minutari::app {

// The system track's side of the core's clock, which times the microphone's track too: keeps the track on the
// time it records through any interruption (a stalled application, a stalled or restarted audio server, a
// suspended machine). What arrives goes to the track at once, after what is placed, so that a kill loses none
// of it; the core decides, maybe seconds later, where silence goes among it and what of it was captured before
// the recording began. Arrivals are stamped on the boot-time clock, which goes on during a suspend.
class SystemTrackTiming {
 public:
  using Instant = std::chrono::nanoseconds;

  // The track being written.
  struct Output {
    // Interleaved samples as they arrived, after everything before them.
    std::function<void(std::span<const float> samples)> audio;
    // Silence of `frames` at frame `atFrame` of the track, before what came after it; `missed` when it
    // stands for audio that never came, else it goes before the track's first audio.
    std::function<void(uint64_t atFrame, uint64_t frames, bool missed)> silence;
    // The `frames` of arrived audio at `atFrame` are no part of the track.
    std::function<void(uint64_t atFrame, uint64_t frames)> leftOut;
  };

  SystemTrackTiming(uint32_t sampleRate, int channels);

  // A new track, which starts at the time zero of the recording under way, as the microphone's does.
  void begin();
  // Interleaved samples that reached the recorder at `at`.
  void arrived(std::span<const float> samples, Instant at, const Output& out);
  // The track ends: silence goes where audio is missing among what is not placed yet.
  void finish(const Output& out);

  // The boot-time clock's reading now.
  static Instant now();

 private:
  uint32_t sampleRate_;
  int channels_;
  // How far the track is placed, in frames.
  uint64_t placed_ = 0;
};

}  // namespace minutari::app
