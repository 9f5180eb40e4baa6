#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace minutari::app {

// Keeps the system track on the time it records through any interruption, by the core's clock that times the
// microphone's track too: a stalled application, a stalled or restarted audio server, a suspended machine. The
// core decides how much of what arrived goes out when and where silence goes; this holds the samples until
// then. Arrivals are stamped on the boot-time clock, which goes on during a suspend.
class TrackClock {
 public:
  using Instant = std::chrono::nanoseconds;

  // Where the clock's samples go: audio in arrival order, and silence for audio that never came.
  struct Output {
    std::function<void(std::span<const float> samples)> audio;
    // `atFrame` is where the silence begins in the track, `frames` how long it is.
    std::function<void(uint64_t atFrame, uint64_t frames)> silence;
  };

  TrackClock(uint32_t sampleRate, int channels);

  // A new track: the first fragment after it sets the track's start, the time zero of the microphone's too.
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
