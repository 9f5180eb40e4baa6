#include "app/system_audio/TrackClock.h"

namespace minutari::app {

namespace {

// The kinds of the core's steps: the next frames of what arrived; then silence.
constexpr uint8_t audioStep = 0;

}  // namespace

TrackClock::TrackClock(uint32_t sampleRate, int channels) : sampleRate_(sampleRate), channels_(channels) {}

TrackClock::Instant TrackClock::now() { return Instant(ffi::recording_clock_now()); }

void TrackClock::begin() {
  written_ = 0;
  held_.clear();
  ffi::recording_sys_track_begin();
}

void TrackClock::arrived(std::span<const float> samples, Instant at, const Output& out) {
  held_.insert(held_.end(), samples.begin(), samples.end());
  const auto frames = static_cast<int64_t>(samples.size() / static_cast<std::size_t>(channels_));
  write(ffi::recording_sys_track_arrived(frames, at.count()), out);
}

void TrackClock::finish(const Output& out) { write(ffi::recording_sys_track_finish(), out); }

void TrackClock::write(const ffi::CoreVec<ffi::TrackStepFfi>& steps, const Output& out) {
  std::size_t used = 0;
  for (const auto step : steps) {
    if (step.kind() == audioStep) {
      const std::size_t count = step.frames() * static_cast<std::size_t>(channels_);
      out.audio(std::span<const float>(held_).subspan(used, count));
      used += count;
    } else {
      out.silence(written_, step.frames());
    }
    written_ += step.frames();
  }
  held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(used));
}

}  // namespace minutari::app
