#include "app/system_audio/SystemTrackTiming.h"

#include "app/bridge/CoreValues.h"

namespace minutari::app {

namespace {

// The kinds of the core's steps: the next frames of what arrived, silence for audio that never came, silence
// before the first audio, and the next frames of what arrived left out.
constexpr uint8_t audioStep = 0;
constexpr uint8_t missedStep = 1;
constexpr uint8_t beforeStartStep = 3;

// Writes what the core's steps let out: the next of the held samples, or silence. `written` is how far the
// track has got; what went out leaves `held`.
void writeSteps(const ffi::CoreVec<ffi::TrackStepFfi>& steps, int channels, std::vector<float>& held, uint64_t& written,
                const SystemTrackTiming::Output& out) {
  std::size_t used = 0;
  for (const auto step : steps) {
    const std::size_t count = step.frames() * static_cast<std::size_t>(channels);
    if (step.kind() == beforeStartStep) {
      used += count;
      continue;
    }
    if (step.kind() == audioStep) {
      out.audio(std::span<const float>(held).subspan(used, count));
      used += count;
    } else {
      out.silence(written, step.frames(), step.kind() == missedStep);
    }
    written += step.frames();
  }
  held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(used));
}

}  // namespace

SystemTrackTiming::SystemTrackTiming(uint32_t sampleRate, int channels) : sampleRate_(sampleRate), channels_(channels) {}

SystemTrackTiming::Instant SystemTrackTiming::now() { return Instant(ffi::recording_clock_now()); }

void SystemTrackTiming::begin() {
  written_ = 0;
  held_.clear();
  ffi::recording_sys_track_begin();
}

void SystemTrackTiming::arrived(std::span<const float> samples, Instant at, const Output& out) {
  held_.insert(held_.end(), samples.begin(), samples.end());
  const auto frames = static_cast<int64_t>(samples.size() / static_cast<std::size_t>(channels_));
  writeSteps(ffi::recording_sys_track_arrived(frames, at.count()), channels_, held_, written_, out);
}

void SystemTrackTiming::finish(const Output& out) {
  writeSteps(ffi::recording_sys_track_finish(), channels_, held_, written_, out);
}

}  // namespace minutari::app
