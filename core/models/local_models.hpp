#pragma once

#include "core/error.hpp"
#include "core/models/catalogue.hpp"
#include "core/models/download_slot.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// The local language models: seven variants of two families, each one GGUF file in the models folder, with
// the download state the settings screen polls and the download a job runs when the selected one is missing.
namespace minutari::models::local_llm {

inline constexpr uint8_t variant_count = 7;

// One row per variant; the index is the code of the settings field `qwen_model`.
struct LocalModelSpec {
  std::string_view variant_id;
  ModelFile file;
  // What the variant needs to run, in bytes; not its file size. Orders the fall-back candidates.
  uint64_t memory;
  // The chat layout of its family: 0 Qwen 2.5, 1 Gemma 3.
  uint32_t template_flag;
  // "local-" and the variant id: the source of every summary it writes.
  std::string_view source;
};

extern const std::array<LocalModelSpec, variant_count> local_models;

// Process-wide, created on first use and never destroyed: detached download threads write them.
std::array<DownloadSlot, variant_count>& VARIANT_STATES();

// The code of the settings' `qwen_model`, read afresh.
uint8_t active_variant();

// Every function taking a variant expects 0..6, as the core interface makes sure.
// The variant's code, re-derived from its file unless a download is running or the last one failed.
uint8_t variant_status(uint8_t variant);
float variant_progress(uint8_t variant);
// "" when there is none.
std::string variant_last_error(uint8_t variant);
// The size of the variant's file whatever its status, also below the floor; 0 when there is none.
uint64_t variant_size_bytes(uint8_t variant);

// Starts the variant's download on a detached thread of its own and returns at once.
Status start_variant_download(uint8_t variant);

// The variant's file, downloaded first on the calling thread when it is missing or too small. A job passes
// the variant it read from the settings once, so its file and its chat layout always belong together.
Result<std::filesystem::path> ensure_qwen_on_disk(uint8_t variant);

// The same for the variant selected in the settings.
uint8_t model_status();
float model_progress();
std::string model_last_error();
Status start_download();

}  // namespace minutari::models::local_llm
