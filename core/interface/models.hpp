#pragma once

#include "core/interface/core_result.hpp"

#include <cstdint>
#include <string>

// The Whisper variants as the settings' model list shows them. A variant code above 3 means variant 0.
namespace minutari::interface {

uint8_t whisper_variant_status(uint8_t variant);
int64_t whisper_variant_size_bytes(uint8_t variant);
float whisper_variant_download_progress(uint8_t variant);
std::string whisper_variant_download_error(uint8_t variant);
// Returns at once; the download runs on a thread of its own.
CoreResult whisper_variant_start_download(uint8_t variant);
// The memory the variant needs to run.
int64_t whisper_variant_required_ram_bytes(uint8_t variant);

}  // namespace minutari::interface
