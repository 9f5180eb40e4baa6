#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// How far the echo in the microphone lags behind the system track, and how that lag drifts over a meeting.
// A positive delay d means a sound at sample t of the system track is heard at sample t + d of the microphone.
namespace minutari::audio::align {

inline constexpr std::size_t anchor_spacing = 320000;   // 20 s
inline constexpr std::size_t anchor_half_window = 240000;  // 15 s
inline constexpr std::size_t max_window = 2 * anchor_half_window;
inline constexpr int64_t max_lag = 12000;  // 0.75 s
inline constexpr float silence_floor = 1e-4f;
inline constexpr float confidence_ratio = 8.0f;

struct Anchor {
  uint64_t position = 0;  // a multiple of anchor_spacing
  int64_t delay = 0;
  bool operator==(const Anchor&) const = default;
};

// Anchors in increasing position; positions whose lag could not be measured confidently are absent.
using DelayProfile = std::vector<Anchor>;

// GCC-PHAT lag of `reference` inside `microphone` over both windows' common length (at most max_window), searched
// within +/- max_lag; none when either window is silent or the correlation peak does not stand out.
std::optional<int64_t> estimate_delay_opt(std::span<const float> microphone, std::span<const float> reference);

// One measurement every anchor_spacing samples over the tracks' common length, median-of-3 smoothed.
DelayProfile delay_profile(std::span<const float> microphone, std::span<const float> reference);

// Median of three in whole-sample precision; kept apart so the smoothing rule can be checked on its own.
DelayProfile smooth_and_round(std::span<const uint64_t> positions, std::span<const double> delays);

// The delay at increasing positions: linear between anchors, held before the first and after the last.
// Positions must not decrease between calls.
class DelayCursor {
 public:
  explicit DelayCursor(const DelayProfile& profile) : profile_(profile) {}
  int64_t delay_at(uint64_t position);

 private:
  const DelayProfile& profile_;
  std::size_t index_ = 0;
};

}  // namespace minutari::audio::align
