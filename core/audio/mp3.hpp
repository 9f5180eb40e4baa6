#pragma once

#include "core/error.hpp"

#include <cstdint>
#include <filesystem>
#include <span>

namespace minutari::audio::mp3 {

// Encodes mono 16-bit 48 kHz samples with LAME (one channel, constant 128 kbit/s, quality 5, LAME's own
// defaults otherwise, no tag added) and writes the stream followed by LAME's no-gap flush as the whole
// destination file. The file is replaced only once every byte is on disk: a failure leaves the old one.
Status mono48k_to_mp3(std::span<const int16_t> samples, const std::filesystem::path& destination);

}  // namespace minutari::audio::mp3
