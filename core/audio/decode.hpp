#pragma once

#include "core/error.hpp"

#include <filesystem>
#include <vector>

namespace minutari::audio {

// A whole track as processing audio (16 kHz mono float), for recognition, echo cancellation, voice activity
// and diarisation: decoded at 48 kHz, each frame folded to the mean of its channels scaled by 1/32767, then
// resampled to 16 kHz (see Downsampler48kTo16k for the alignment and length). Errors are the decoder's.
// A long track is decoded in pieces side by side on up to `threads` threads (by default as many as
// thread_budget() gives), with the same result, sample for sample, as one pass.
Result<std::vector<float>> opus_to_whisper_pcm(const std::filesystem::path& opus);
Result<std::vector<float>> opus_to_whisper_pcm(const std::filesystem::path& opus, unsigned threads);

}  // namespace minutari::audio
