#pragma once

#include <span>
#include <vector>

#include "core/error.hpp"

namespace minutari::audio::aec {

inline constexpr float reference_gain_limit = 8.0f;
inline constexpr float reference_gain_threshold = 1.01f;
inline constexpr int canceller_delay_hint_ms = 40;

// Removes the system track's echo from the microphone track: the system track is raised to the microphone's
// level, shifted by the measured (and drifting) lag and used as the canceller's reference. The result is
// exactly as long as the microphone track. The meeting is cut into stretches that run side by side on up to
// `threads` threads (by default as many as thread_budget() gives); the result is the same, sample for sample,
// whatever the count.
Result<std::vector<float>> cancel_echo(std::span<const float> microphone, std::span<const float> system);
Result<std::vector<float>> cancel_echo(std::span<const float> microphone, std::span<const float> system,
                                       unsigned threads);

// The system track as the canceller's reference: raised (never lowered) towards the microphone's peak by at
// most reference_gain_limit, clamped to [-1, 1]; unchanged when the gain would be below the threshold.
std::vector<float> level_matched_reference(std::span<const float> microphone, std::span<const float> system);

}  // namespace minutari::audio::aec
