#include "core/models/local_models.hpp"

#include "core/log.hpp"
#include "core/paths.hpp"
#include "core/settings.hpp"

#include <system_error>
#include <thread>

namespace minutari::models::local_llm {
namespace {

namespace fs = std::filesystem;

constexpr ModelFile hugging_face_file(std::string_view repository, std::string_view name, uint64_t floor) {
  return {.name = name, .floor = floor, .host = Host::hugging_face, .remote_folder = repository};
}

void store_success(uint8_t variant) {
  auto& slot = VARIANT_STATES()[variant];
  {
    const std::lock_guard guard(slot.mutex);
    slot.code = variant_ready;
    slot.last_error.reset();
  }
  VARIANT_PROGRESS()[variant].store(1.0F);
}

void store_failure(uint8_t variant, std::string text) {
  auto& slot = VARIANT_STATES()[variant];
  const std::lock_guard guard(slot.mutex);
  slot.code = variant_failed;
  slot.last_error = std::move(text);
}

Result<fs::path> fetch(uint8_t variant) {
  return ensure_file(local_models[variant].file,
                     [variant](float fraction) { VARIANT_PROGRESS()[variant].store(fraction); });
}

void run_variant_download(uint8_t variant) {
  const auto& spec = local_models[variant];
  name_this_thread("qwen-dl-" + std::string(spec.variant_id));
  const auto fetched = fetch(variant);
  if (fetched) {
    store_success(variant);
    return;
  }
  const std::string message = fetched.error().text();
  MINUTARI_LOG_ERROR("qwen variant download ({}): {}", spec.variant_id, message);
  store_failure(variant, message);
}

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

std::array<std::atomic<float>, variant_count>& VARIANT_PROGRESS() {
  static auto* progress = new std::array<std::atomic<float>, variant_count>{};
  return *progress;
}

uint8_t active_variant() { return static_cast<uint8_t>(settings::current().qwen_model); }

uint8_t variant_status(uint8_t variant) {
  return status_from_disk(VARIANT_STATES()[variant], local_models[variant].file, VARIANT_PROGRESS()[variant]);
}

float variant_progress(uint8_t variant) { return VARIANT_PROGRESS()[variant].load(); }

std::string variant_last_error(uint8_t variant) { return VARIANT_STATES()[variant].last_error_text(); }

uint64_t variant_size_bytes(uint8_t variant) { return size_on_disk(local_models[variant].file); }

Status start_variant_download(uint8_t variant) {
  const auto& spec = local_models[variant];
  auto& slot = VARIANT_STATES()[variant];
  {
    const std::lock_guard guard(slot.mutex);
    if (slot.code == variant_downloading) {
      return fail("qwen " + std::string(spec.variant_id) + " download already in progress");
    }
    slot.code = variant_downloading;
    slot.last_error.reset();
  }
  VARIANT_PROGRESS()[variant].store(0.0F);
  try {
    std::thread([variant] { run_variant_download(variant); }).detach();
  } catch (const std::system_error& spawn_failure) {
    // Nothing will finish this download: the slot says why, as a failed one would.
    Error error = Error(spawn_failure.code().message()).context("spawn qwen download thread");
    store_failure(variant, error.text());
    return std::unexpected(std::move(error));
  }
  return {};
}

Result<fs::path> ensure_qwen_on_disk(uint8_t variant) {
  auto& slot = VARIANT_STATES()[variant];
  {
    const std::lock_guard guard(slot.mutex);
    slot.code = variant_downloading;
    slot.last_error.reset();
  }
  // A download of the same file from the settings is waited for, not repeated: both go through the one
  // routine, which lets one writer at a time at a partial file.
  auto fetched = fetch(variant);
  if (!fetched) {
    fetched.error().context("download " + std::string(local_models[variant].variant_id));
    store_failure(variant, fetched.error().text());
    return fetched;
  }
  store_success(variant);
  return fetched;
}

uint8_t model_status() { return variant_status(active_variant()); }

float model_progress() { return variant_progress(active_variant()); }

std::string model_last_error() { return variant_last_error(active_variant()); }

Status start_download() { return start_variant_download(active_variant()); }

}  // namespace minutari::models::local_llm
