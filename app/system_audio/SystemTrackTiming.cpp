#include "app/system_audio/SystemTrackTiming.h"

#include "app/bridge/CoreValues.h"

namespace minutari::app {

namespace {

// The kinds of the core's steps: the next frames of what arrived, silence for audio that never came, silence
// before the first audio, and the next frames of what arrived left out.
constexpr uint8_t audioStep = 0;
constexpr uint8_t missedStep = 1;
constexpr uint8_t beforeStartStep = 3;

// Places what the core's steps say of the track after `placed`: arrived audio as it stands, silence among it,
// arrived audio left out.
void placeSteps(const ffi::CoreVec<ffi::TrackStepFfi>& steps, uint64_t& placed, const SystemTrackTiming::Output& out) {
  for (const auto step : steps) {
    if (step.kind() == beforeStartStep) {
      out.leftOut(placed, step.frames());
      continue;
    }
    if (step.kind() != audioStep) out.silence(placed, step.frames(), step.kind() == missedStep);
    placed += step.frames();
  }
}

}  // namespace

SystemTrackTiming::SystemTrackTiming(uint32_t sampleRate, int channels) : sampleRate_(sampleRate), channels_(channels) {}

SystemTrackTiming::Instant SystemTrackTiming::now() { return Instant(ffi::recording_clock_now()); }

void SystemTrackTiming::begin() {
  placed_ = 0;
  ffi::recording_sys_track_begin();
}

void SystemTrackTiming::arrived(std::span<const float> samples, Instant at, const Output& out) {
  out.audio(samples);
  const auto frames = static_cast<int64_t>(samples.size() / static_cast<std::size_t>(channels_));
  placeSteps(ffi::recording_sys_track_arrived(frames, at.count()), placed_, out);
}

void SystemTrackTiming::finish(const Output& out) {
  placeSteps(ffi::recording_sys_track_finish(), placed_, out);
}

}  // namespace minutari::app
