#pragma once

#include "core/error.hpp"

#include <filesystem>
#include <vector>

namespace minutari::audio {

// A whole track as processing audio (16 kHz mono float), for recognition, echo cancellation, voice activity
// and diarisation: decoded at 48 kHz, each frame folded to the mean of its channels scaled by 1/32767, then
// resampled to 16 kHz (see Downsampler48kTo16k for the alignment and length). Errors are the decoder's.
Result<std::vector<float>> opus_to_whisper_pcm(const std::filesystem::path& opus);

}  // namespace minutari::audio
