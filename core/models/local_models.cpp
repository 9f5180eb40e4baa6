#include "core/models/local_models.hpp"

#include "core/settings.hpp"

namespace minutari::models::local_llm {
namespace {

namespace fs = std::filesystem;

constexpr ModelFile hugging_face_file(std::string_view repository, std::string_view name, uint64_t floor) {
  return {.name = name, .floor = floor, .host = Host::hugging_face, .remote_folder = repository};
}

DownloadName name_of(uint8_t variant) { return {.kind = "local", .model_id = local_models[variant].variant_id}; }

}  // namespace

static_assert(variant_count == settings::ChoiceNames<settings::QwenModel>::names.size());

const std::array<LocalModelSpec, variant_count> local_models{{
    {"qwen2.5-1.5b-instruct-q4_k_m",
     hugging_face_file("/Qwen/Qwen2.5-1.5B-Instruct-GGUF/resolve/main", "qwen2.5-1.5b-instruct-q4_k_m.gguf",
                       950'000'000),
     2'000'000'000, 0, "local-qwen2.5-1.5b-instruct-q4_k_m"},
    {"qwen2.5-3b-instruct-q4_k_m",
     hugging_face_file("/Qwen/Qwen2.5-3B-Instruct-GGUF/resolve/main", "qwen2.5-3b-instruct-q4_k_m.gguf",
                       1'800'000'000),
     3'000'000'000, 0, "local-qwen2.5-3b-instruct-q4_k_m"},
    {"qwen2.5-7b-instruct-q4_k_m",
     hugging_face_file("/Qwen/Qwen2.5-7B-Instruct-GGUF/resolve/main", "qwen2.5-7b-instruct-q4_k_m.gguf",
                       4'400'000'000),
     6'000'000'000, 0, "local-qwen2.5-7b-instruct-q4_k_m"},
    {"gemma-3-1b-it-q4_k_m",
     hugging_face_file("/ggml-org/gemma-3-1b-it-GGUF/resolve/main", "gemma-3-1b-it-Q4_K_M.gguf", 806'058'240),
     2'000'000'000, 1, "local-gemma-3-1b-it-q4_k_m"},
    {"gemma-3-4b-it-q4_k_m",
     hugging_face_file("/ggml-org/gemma-3-4b-it-GGUF/resolve/main", "gemma-3-4b-it-Q4_K_M.gguf", 2'489'757'856),
     4'000'000'000, 1, "local-gemma-3-4b-it-q4_k_m"},
    {"gemma-3-12b-it-q4_k_m",
     hugging_face_file("/ggml-org/gemma-3-12b-it-GGUF/resolve/main", "gemma-3-12b-it-Q4_K_M.gguf", 7'300'574'976),
     10'000'000'000, 1, "local-gemma-3-12b-it-q4_k_m"},
    {"gemma-3-27b-it-q4_k_m",
     hugging_face_file("/ggml-org/gemma-3-27b-it-GGUF/resolve/main", "gemma-3-27b-it-Q4_K_M.gguf",
                       16'546'404'736),
     20'000'000'000, 1, "local-gemma-3-27b-it-q4_k_m"},
}};

std::array<DownloadSlot, variant_count>& VARIANT_STATES() {
  static auto* slots = new std::array<DownloadSlot, variant_count>;
  return *slots;
}

uint8_t active_variant() { return static_cast<uint8_t>(settings::current().qwen_model); }

uint8_t variant_status(uint8_t variant) {
  return VARIANT_STATES()[variant].status([variant] { return complete_on_disk(local_models[variant].file); });
}

float variant_progress(uint8_t variant) { return VARIANT_STATES()[variant].progress(); }

std::string variant_last_error(uint8_t variant) { return VARIANT_STATES()[variant].last_error(); }

uint64_t variant_size_bytes(uint8_t variant) { return size_on_disk(local_models[variant].file); }

Status start_variant_download(uint8_t variant) {
  return VARIANT_STATES()[variant].start(name_of(variant), [variant](const Progress& progress) {
    return fetch_file(local_models[variant].file, progress);
  });
}

Result<fs::path> ensure_qwen_on_disk(uint8_t variant) {
  return VARIANT_STATES()[variant].run_here(name_of(variant), [variant](const Progress& progress) {
    return ensure_file(local_models[variant].file, progress);
  });
}

uint8_t model_status() { return variant_status(active_variant()); }

float model_progress() { return variant_progress(active_variant()); }

std::string model_last_error() { return variant_last_error(active_variant()); }

Status start_download() { return start_variant_download(active_variant()); }

}  // namespace minutari::models::local_llm
