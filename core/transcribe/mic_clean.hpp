#pragma once

#include <filesystem>
#include <span>
#include <vector>

#include "core/error.hpp"

// The first half of preparing a meeting's microphone for recognition: the other side's echo removed, everything
// but speech silenced, and the result kept beside the tracks when it differs enough from the microphone.
namespace minutari::transcribe {

// Cleaning must lower the microphone's level below this share of it for the cleaned track to be kept.
inline constexpr float keep_cleaned_below = 0.95f;

// The gated, echo-cancelled microphone track (as long as `microphone`) and whether it is worth keeping: cleaning
// lowered the level by more than 5 %. Fails only when echo cancellation fails, with the context "aec mic vs sys".
struct PreparedMic {
  std::vector<float> samples;
  bool keep = false;
};
Result<PreparedMic> prepare_mic_track(std::span<const float> microphone, std::span<const float> other_side);

// Writes the prepared track to the cleaned track beside `microphone_track` when it is worth keeping, and
// otherwise removes any older cleaned track. A failure is only a warning: the meeting has its tracks anyway.
void save_cleaned_track(const PreparedMic& prepared, const std::filesystem::path& microphone_track);

// Whether a cleaned track of `cleaned_level` is worth keeping beside a microphone of `mic_level`.
bool keeps_cleaned_track(float mic_level, float cleaned_level);

}  // namespace minutari::transcribe
