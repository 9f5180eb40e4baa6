#include "app/system_audio/TrackClock.h"

#include "app/bridge/CoreValues.h"

namespace minutari::app {

namespace {

// The kinds of the core's steps: the next frames of what arrived; then silence.
constexpr uint8_t audioStep = 0;

// Writes what the core's steps let out: the next of the held samples, or silence. `written` is how far the
// track has got; what went out leaves `held`.
void writeSteps(const ffi::CoreVec<ffi::TrackStepFfi>& steps, int channels, std::vector<float>& held, uint64_t& written,
                const TrackClock::Output& out) {
  std::size_t used = 0;
  for (const auto step : steps) {
    if (step.kind() == audioStep) {
      const std::size_t count = step.frames() * static_cast<std::size_t>(channels);
      out.audio(std::span<const float>(held).subspan(used, count));
      used += count;
    } else {
      out.silence(written, step.frames());
    }
    written += step.frames();
  }
  held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(used));
}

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
  writeSteps(ffi::recording_sys_track_arrived(frames, at.count()), channels_, held_, written_, out);
}

void TrackClock::finish(const Output& out) {
  writeSteps(ffi::recording_sys_track_finish(), channels_, held_, written_, out);
}

}  // namespace minutari::app
