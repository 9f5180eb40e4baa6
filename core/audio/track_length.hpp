#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

// How long a stored track plays, read from its Ogg framing instead of decoding it: the final page's granule
// position less the stream's first granule and the identification header's pre-skip, in 48 kHz frames,
// exactly what the decoders give. Known only for a file of one logical stream whose last bytes are its
// complete, intact end-of-stream page (a chained file's links each count from their own start; a cut file
// has no end) and whose first sample lies within a second of granule zero (a stream cut out of a longer one
// counts from where the longer one began; far from zero, its framing is no length to trust).
namespace minutari::audio {

// Opus counts its granule positions at 48 kHz whatever rate the audio was recorded at.
constexpr uint64_t opus_granule_rate = 48000;

std::optional<uint64_t> opus_track_frames(const std::filesystem::path& track);

}  // namespace minutari::audio
