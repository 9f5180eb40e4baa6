#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

// How long a stored track plays: the frames the track's decoder gives, at 48 kHz, counted from the packets'
// own durations under the decoder's rule for the pre-skip and the end-of-stream granule, without decoding.
// Chained links count one after another. Known only where the decoder reads the whole file and its last link
// ends with an end-of-stream packet (a file still being written, or cut, has no end yet).
namespace minutari::audio {

// Opus counts its granule positions at 48 kHz whatever rate the audio was recorded at.
constexpr uint64_t opus_granule_rate = 48000;

std::optional<uint64_t> opus_track_frames(const std::filesystem::path& track);

}  // namespace minutari::audio
