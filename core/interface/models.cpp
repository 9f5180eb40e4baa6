#include "core/interface/models.hpp"

#include "core/models/local_models.hpp"
#include "core/models/prefetch.hpp"
#include "core/models/whisper_variants.hpp"
#include "core/paths.hpp"
#include "core/search/backfill.hpp"

#include <array>
#include <bit>
#include <mutex>

namespace minutari::interface {

namespace {

uint8_t whisper_variant(uint8_t code) { return code < models::whisper_variant_count ? code : 0; }

uint8_t local_variant(uint8_t code) { return code < models::local_llm::variant_count ? code : 1; }

}  // namespace

uint8_t whisper_variant_status(uint8_t variant) {
  return models::variant_status(whisper_variant(variant));
}

int64_t whisper_variant_size_bytes(uint8_t variant) {
  return static_cast<int64_t>(models::variant_size_bytes(whisper_variant(variant)));
}

float whisper_variant_download_progress(uint8_t variant) {
  return models::variant_progress(whisper_variant(variant));
}

std::string whisper_variant_download_error(uint8_t variant) {
  return models::variant_last_error(whisper_variant(variant));
}

CoreResult whisper_variant_start_download(uint8_t variant) {
  return core_result(models::start_variant_download(whisper_variant(variant)));
}

int64_t whisper_variant_required_ram_bytes(uint8_t variant) {
  static constexpr std::array<int64_t, 4> required = {1'500'000'000, 2'000'000'000, 2'500'000'000, 5'000'000'000};
  return required[whisper_variant(variant)];
}

uint8_t qwen_variant_status(uint8_t variant) { return models::local_llm::variant_status(local_variant(variant)); }

int64_t qwen_variant_size_bytes(uint8_t variant) {
  return static_cast<int64_t>(models::local_llm::variant_size_bytes(local_variant(variant)));
}

float qwen_variant_download_progress(uint8_t variant) {
  return models::local_llm::variant_progress(local_variant(variant));
}

std::string qwen_variant_download_error(uint8_t variant) {
  return models::local_llm::variant_last_error(local_variant(variant));
}

CoreResult qwen_variant_start_download(uint8_t variant) {
  return core_result(models::local_llm::start_variant_download(local_variant(variant)));
}

int64_t qwen_variant_required_ram_bytes(uint8_t variant) {
  static constexpr std::array<int64_t, 7> required = {2'000'000'000, 3'000'000'000,  6'000'000'000, 2'000'000'000,
                                                      4'000'000'000, 10'000'000'000, 20'000'000'000};
  return required[local_variant(variant)];
}

uint8_t local_model_status() { return models::local_llm::model_status(); }

float local_model_progress() { return models::local_llm::model_progress(); }

std::string local_model_last_error() { return models::local_llm::model_last_error(); }

CoreResult local_model_start_download() { return core_result(models::local_llm::start_download()); }

int64_t local_model_size_bytes() {
  return static_cast<int64_t>(models::local_llm::variant_size_bytes(models::local_llm::active_variant()));
}

CoreResult model_prefetch_default() {
  search::maybe_resume_backfill();
  return core_result(models::prefetch_default(),
                     [](const models::WhisperPaths& whisper) { return paths::path_text(whisper.encoder); });
}

uint8_t model_download_status() {
  auto& state = models::DOWNLOAD_STATE();
  std::lock_guard lock(state.mutex);
  return state.code;
}

float model_download_progress() { return std::bit_cast<float>(models::DOWNLOAD_PROGRESS_BITS().load()); }

std::string model_download_last_error() { return models::download_last_error(); }

}  // namespace minutari::interface
