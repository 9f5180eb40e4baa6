#pragma once

#include "core/error.hpp"

#include <cstdint>
#include <filesystem>
#include <span>

// The two ways a track file comes into being: from a finished recording and from processing audio.
//
// A track is one Ogg Opus stream at 24 kbit/s. The encoder is fed its own lookahead L in zeros before the
// audio (the header's pre-skip), then cut into 20 ms packets and a tail of 10, 5 and 2.5 ms packets, the last
// one padded with zeros; the final granule position counts the source and the lead-in but not the padding.
// A reader that drops the pre-skip and trims to the last granule position thus gets exactly as many frames
// as the source had: L of silence, then the source without its last L frames. Old tracks and the demo
// library rely on that alignment.
//
// The source is read and the pages are written a packet at a time, so memory stays the same whatever the
// track's length. They go to a temporary file renamed over the destination once complete: a failure leaves
// no file, or the old one.
namespace minutari::audio {

// Encodes a finished WAV recording (48000 Hz, 16-bit integer, mono or stereo) into a track file; returns the
// WAV's length in frames.
Result<uint64_t> wav_to_opus(const std::filesystem::path& wav, const std::filesystem::path& opus);

// Encodes processing audio (16 kHz mono float) into a mono track whose input rate is 16000.
Status mono16k_f32_to_opus(std::span<const float> samples, const std::filesystem::path& opus);

}  // namespace minutari::audio
