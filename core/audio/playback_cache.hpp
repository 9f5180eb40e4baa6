#pragma once

#include "core/error.hpp"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

// What the player keeps of a track file in the audio cache folder, named from the track's stem (the file name
// up to its last dot, "b.mic.opus" -> "b.mic"): a 16-bit 48 kHz WAV copy "<stem>.wav" and a waveform
// "<stem>.peaks" (N little-endian 32-bit floats, nothing else). Each is rebuilt when the track is newer than
// it; both are written through a temporary file, so an interrupted write never leaves a file that a later
// call would take as valid. No lock: the player asks for the copies before the waveforms.
namespace minutari::audio {

// The cache file of `track`: its stem with `extension` (".wav", ".peaks") in the audio cache folder.
// Errors: "opus path has no file name: <path>", the cache folder's.
Result<std::filesystem::path> cache_file_for(const std::filesystem::path& track, std::string_view extension);

// The playback copy of `track`, decoded anew unless the copy's modification time is at or after the track's.
// Errors: "opus path has no file name: <path>", the cache folder's, the decoder's.
Result<std::filesystem::path> playback_wav_for_opus(const std::filesystem::path& track);

// max(buckets, 1) peak levels of `track`, read from its peaks file when that is at or after the track's
// modification time and holds exactly that many values; else computed from the playback copy and stored
// (a failure to store them is only logged).
Result<std::vector<float>> waveform_buckets(const std::filesystem::path& track, uint32_t buckets);

// The peaks of a 16-bit WAV in `buckets` (at least 1) equal buckets of S = max(frames / buckets, 1) frames,
// the last bucket taking every frame past buckets × S. A bucket's value is the largest absolute sample of its
// frames / 32767 (so -32768 gives 32768/32767); a bucket no frame reaches is 0.
Result<std::vector<float>> wav_peaks(const std::filesystem::path& wav, uint32_t buckets);

}  // namespace minutari::audio
