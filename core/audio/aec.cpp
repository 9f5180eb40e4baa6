#include "core/audio/aec.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/audio/align.hpp"
#include "core/audio/echo_canceller.hpp"
#include "core/audio/level.hpp"
#include "core/log.hpp"
#include "core/processors.hpp"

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

// A stretch of frames run by canceller instances of its own: fed from `feed_from`, its output kept from
// `keep_from` up to `end`.
struct Stretch {
  std::size_t feed_from = 0;
  std::size_t keep_from = 0;
  std::size_t end = 0;
};

// A canceller starts fresh and its successors start at fixed frames after it, each fed only what comes from
// then on. So a run that starts fresh on the first frame of any instance of the whole run gives, from the
// frame that instance takes over, exactly what the whole run gives: the meeting is cut there into at most
// `count` stretches of whole instances.
std::vector<Stretch> stretches(std::size_t frames, std::size_t count) {
  constexpr std::size_t stride = EchoCanceller::instance_frames - EchoCanceller::warm_up_frames;
  constexpr std::size_t warm_up = EchoCanceller::warm_up_frames;
  // Instances that take over before the end: the first, and each one starting `stride` after the one before.
  const std::size_t instances = 1 + (frames > warm_up ? (frames - warm_up - 1) / stride : 0);
  count = std::clamp<std::size_t>(count, 1, instances);
  std::vector<Stretch> cut;
  for (std::size_t index = 0; index < count; ++index) {
    const std::size_t first = index * instances / count;
    const std::size_t next = (index + 1) * instances / count;
    cut.push_back({first * stride, first == 0 ? 0 : first * stride + warm_up,
                   index + 1 == count ? frames : next * stride + warm_up});
  }
  return cut;
}

Status cancel_stretch(std::span<const float> microphone, std::span<const float> reference,
                      const align::DelayProfile& profile, const Stretch& stretch, EchoCanceller& canceller,
                      std::vector<float>& output) {
  align::DelayCursor cursor(profile);
  Frame capture;
  Frame render;
  Frame cancelled;
  for (std::size_t k = stretch.feed_from; k < stretch.end; ++k) {
    const std::size_t start = k * frame_samples;
    fill_capture(microphone, start, capture);
    fill_render(reference, start, cursor.delay_at(start), render);
    if (auto rendered = canceller.render(render); !rendered) {
      return std::unexpected(std::move(rendered.error()).context("aec3 render frame " + std::to_string(k)));
    }
    auto produced = canceller.capture(capture, cancelled);
    if (!produced) {
      return std::unexpected(std::move(produced.error()).context("aec3 capture frame " + std::to_string(k)));
    }
    if (k < stretch.keep_from) continue;
    const Frame& result = *produced ? cancelled : capture;
    std::copy(result.begin(), result.end(), output.begin() + static_cast<std::ptrdiff_t>(start));
  }
  return {};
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
  return cancel_echo(microphone, system, thread_budget());
}

Result<std::vector<float>> cancel_echo(std::span<const float> microphone, std::span<const float> system,
                                       unsigned threads) {
  if (microphone.empty()) return std::vector<float>{};
  const std::vector<float> reference = level_matched_reference(microphone, system);
  const align::DelayProfile profile = align::delay_profile(microphone, reference);
  log_profile(profile);

  const std::size_t frames = (microphone.size() + frame_samples - 1) / frame_samples;
  std::vector<float> output(frames * frame_samples, 0.0f);
  const std::vector<Stretch> cut = stretches(frames, threads);
  std::vector<EchoCanceller> cancellers;
  for (const Stretch& stretch : cut) {
    auto canceller = EchoCanceller::build(canceller_delay_hint_ms, stretch.end - stretch.feed_from);
    if (!canceller) return std::unexpected(std::move(canceller.error()).context("aec3 pipeline build"));
    cancellers.push_back(std::move(*canceller));
  }
  std::vector<Status> outcomes(cut.size());
  run_side_by_side(cut.size(), [&](std::size_t index) {
    outcomes[index] = cancel_stretch(microphone, reference, profile, cut[index], cancellers[index], output);
  });
  for (auto& outcome : outcomes) {
    if (!outcome) return std::unexpected(std::move(outcome.error()));
  }
  output.resize(microphone.size());
  return output;
}

}  // namespace minutari::audio::aec
