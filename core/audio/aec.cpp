#include "core/audio/aec.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/audio/align.hpp"
#include "core/audio/echo_canceller.hpp"
#include "core/audio/level.hpp"
#include "core/log.hpp"

namespace minutari::audio::aec {

constexpr std::string_view log_target = "minutari_core::audio::aec";

namespace {

using Frame = std::array<float, frame_samples>;

float delay_ms(int64_t delay) {
  return static_cast<float>(delay) * 1000.0f / static_cast<float>(processing_rate_hz);
}

void log_profile(const align::DelayProfile& profile) {
  if (profile.empty()) {
    MINUTARI_LOG_INFO("aec: no confident delay profile, zero shift");
    return;
  }
  const int64_t first = profile.front().delay;
  const int64_t last = profile.back().delay;
  MINUTARI_LOG_INFO("aec: drift profile {} anchors, {} → {} samples ({:.0f} → {:.0f} ms)", profile.size(), first,
                    last, delay_ms(first), delay_ms(last));
}

// A sample the canceller may see: a single not-a-number would spread through its adaptive filter and ruin
// every later frame, so anything not finite is silence.
float finite_or_zero(float x) { return std::isfinite(x) ? x : 0.0f; }

// The microphone frame at `start`, zero-padded past the end.
void fill_capture(std::span<const float> microphone, std::size_t start, Frame& frame) {
  for (std::size_t j = 0; j < frame_samples; ++j) {
    const std::size_t i = start + j;
    frame[j] = i < microphone.size() ? finite_or_zero(microphone[i]) : 0.0f;
  }
}

// The reference frame heard at `start`: reference samples `delay` earlier, zero outside the reference.
void fill_render(std::span<const float> reference, std::size_t start, int64_t delay, Frame& frame) {
  const auto length = static_cast<int64_t>(reference.size());
  for (std::size_t j = 0; j < frame_samples; ++j) {
    const int64_t i = static_cast<int64_t>(start + j) - delay;
    frame[j] = i >= 0 && i < length ? finite_or_zero(reference[static_cast<std::size_t>(i)]) : 0.0f;
  }
}

}  // namespace

std::vector<float> level_matched_reference(std::span<const float> microphone, std::span<const float> system) {
  std::vector<float> reference(system.begin(), system.end());
  const float microphone_peak = peak(microphone);
  const float system_peak = peak(system);
  if (!(system_peak > align::silence_floor && microphone_peak > system_peak)) return reference;
  const float gain = std::min(microphone_peak / system_peak, reference_gain_limit);
  if (!(gain > reference_gain_threshold)) return reference;
  for (float& x : reference) x = std::clamp(x * gain, -1.0f, 1.0f);
  return reference;
}

Result<std::vector<float>> cancel_echo(std::span<const float> microphone, std::span<const float> system) {
  if (microphone.empty()) return std::vector<float>{};
  const std::vector<float> reference = level_matched_reference(microphone, system);
  const align::DelayProfile profile = align::delay_profile(microphone, reference);
  log_profile(profile);

  auto canceller = EchoCanceller::build(canceller_delay_hint_ms);
  if (!canceller) return std::unexpected(std::move(canceller.error()).context("aec3 pipeline build"));

  const std::size_t frames = (microphone.size() + frame_samples - 1) / frame_samples;
  std::vector<float> output(frames * frame_samples, 0.0f);
  align::DelayCursor cursor(profile);
  Frame capture;
  Frame render;
  Frame cancelled;
  for (std::size_t k = 0; k < frames; ++k) {
    const std::size_t start = k * frame_samples;
    fill_capture(microphone, start, capture);
    fill_render(reference, start, cursor.delay_at(start), render);
    if (auto rendered = canceller->render(render); !rendered) {
      return std::unexpected(std::move(rendered.error()).context("aec3 render frame " + std::to_string(k)));
    }
    auto produced = canceller->capture(capture, cancelled);
    if (!produced) {
      return std::unexpected(std::move(produced.error()).context("aec3 capture frame " + std::to_string(k)));
    }
    const Frame& result = *produced ? cancelled : capture;
    std::copy(result.begin(), result.end(), output.begin() + static_cast<std::ptrdiff_t>(start));
  }
  output.resize(microphone.size());
  return output;
}

}  // namespace minutari::audio::aec
