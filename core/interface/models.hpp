#pragma once

#include "core/interface/core_result.hpp"

#include <cstdint>
#include <string>

// The models as the settings and the start-up prefetch see them. A Whisper variant code above 3 means
// variant 0.
namespace minutari::interface {

uint8_t whisper_variant_status(uint8_t variant);
int64_t whisper_variant_size_bytes(uint8_t variant);
float whisper_variant_download_progress(uint8_t variant);
std::string whisper_variant_download_error(uint8_t variant);
// Returns at once; the download runs on a thread of its own.
CoreResult whisper_variant_start_download(uint8_t variant);
// The memory the variant needs to run.
int64_t whisper_variant_required_ram_bytes(uint8_t variant);

// The local language-model variants; a code above 6 means variant 1.
uint8_t qwen_variant_status(uint8_t variant);
int64_t qwen_variant_size_bytes(uint8_t variant);
float qwen_variant_download_progress(uint8_t variant);
std::string qwen_variant_download_error(uint8_t variant);
// Returns at once; the download runs on a thread of its own.
CoreResult qwen_variant_start_download(uint8_t variant);
int64_t qwen_variant_required_ram_bytes(uint8_t variant);

// The local language model selected in the settings.
uint8_t local_model_status();
float local_model_progress();
std::string local_model_last_error();
CoreResult local_model_start_download();
// Its file's size on disk; 0 when it is not there.
int64_t local_model_size_bytes();

// First resumes the semantic backfill where it applies, then blocks until the chosen Whisper model and the
// diarisation models are on disk. Payload: the Whisper encoder's path.
CoreResult model_prefetch_default();
// 0 idle, 1 checking, 2 downloading, 3 verifying, 4 done, 5 failed.
uint8_t model_download_status();
float model_download_progress();
std::string model_download_last_error();

}  // namespace minutari::interface
