#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace minutari::app {

// The system track's side of the core's clock, which times the microphone's track too: keeps the track on the
// time it records through any interruption (a stalled application, a stalled or restarted audio server, a
// suspended machine). The core decides how much of what arrived goes out when and where silence goes; this
// holds the samples until then. Arrivals are stamped on the boot-time clock, which goes on during a suspend.
class SystemTrackTiming {
 public:
  using Instant = std::chrono::nanoseconds;

  // Where the clock's samples go: audio in arrival order, and silence.
  struct Output {
    std::function<void(std::span<const float> samples)> audio;
    // `atFrame` is where the silence begins in the track, `frames` how long it is; `missed` when it stands
    // for audio that never came, else it goes before the track's first audio.
    std::function<void(uint64_t atFrame, uint64_t frames, bool missed)> silence;
  };

  SystemTrackTiming(uint32_t sampleRate, int channels);

  // A new track, which starts at the time zero of the recording under way, as the microphone's does.
  void begin();
  // Interleaved samples that reached the recorder at `at`.
  void arrived(std::span<const float> samples, Instant at, const Output& out);
  // The track ends: what is held goes out, with silence where audio is missing among it.
  void finish(const Output& out);

  // The boot-time clock's reading now.
  static Instant now();

 private:
  uint32_t sampleRate_;
  int channels_;
  uint64_t written_ = 0;
  // What arrived and the core's clock has not let out yet, interleaved.
  std::vector<float> held_;
};

}  // namespace minutari::app
