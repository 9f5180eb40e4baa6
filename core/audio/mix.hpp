#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Making one mono 16-bit signal of a meeting's tracks for the exports.
namespace minutari::audio::mix {

// Sample-wise sum without scaling, as long as the longer input, clamped to the 16-bit range.
std::vector<int16_t> mix_two_mono(std::span<const int16_t> first, std::span<const int16_t> second);

// The mean of each interleaved frame, truncated toward zero; a trailing incomplete frame is dropped. With
// fewer than two channels the input is returned unchanged.
std::vector<int16_t> downmix_to_mono(std::span<const int16_t> samples, uint16_t channels);

}  // namespace minutari::audio::mix
