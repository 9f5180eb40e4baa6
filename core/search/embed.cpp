#include "core/search/embed.hpp"

#include "core/engines/local_llm.hpp"
#include "core/models/catalogue.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace minutari::search::embed {
namespace {

// The library's option that asks for the model's pooled sentence vector.
constexpr int32_t sentence_vector = 1;
constexpr float zero_length = 1e-9F;

const models::ModelFile& model_file() { return models::text_embedding_model.file; }

}  // namespace

models::DownloadSlot& MODEL_STATE() {
  static auto* slot = new models::DownloadSlot;
  return *slot;
}

std::atomic<float>& MODEL_PROGRESS() {
  static auto* progress = new std::atomic<float>(0.0F);
  return *progress;
}

Result<std::vector<float>> embed_prefixed(const std::filesystem::path& model, std::string_view prefix,
                                          std::string_view text) {
  std::string input(prefix);
  input += text;
  // The library takes C strings: a NUL would cut the text short.
  std::replace(input.begin() + static_cast<std::ptrdiff_t>(prefix.size()), input.end(), '\0', ' ');
  auto vector = engines::local_llm::call_embed(model, input, sentence_vector);
  if (!vector) return vector;
  if (vector->size() != dimensions) {
    return fail("embedding dim " + std::to_string(vector->size()) + " != expected " + std::to_string(dimensions) +
                " for " + std::string(models::text_embedding_model.vector_model));
  }
  float squares = 0.0F;
  for (float value : *vector) squares += value * value;
  const float length = std::sqrt(squares);
  if (length > zero_length) {
    for (float& value : *vector) value /= length;
  }
  return vector;
}

uint8_t model_status() { return models::status_from_disk(MODEL_STATE(), model_file(), MODEL_PROGRESS()); }

float model_progress() { return MODEL_PROGRESS().load(); }

std::string model_last_error() { return MODEL_STATE().last_error_text(); }

uint64_t model_size_bytes() { return models::size_on_disk(model_file()); }

std::optional<std::filesystem::path> model_file_path() {
  auto path = models::path_for(model_file());
  if (!path) return std::nullopt;
  return *path;
}

Result<std::filesystem::path> ensure_model_on_disk() {
  auto& state = MODEL_STATE();
  {
    const std::lock_guard guard(state.mutex);
    state.code = models::variant_downloading;
    state.last_error.reset();
  }
  auto fetched = models::ensure_file(model_file(), [](float fraction) { MODEL_PROGRESS().store(fraction); });
  const std::lock_guard guard(state.mutex);
  if (!fetched) {
    // The settings screen shows the cause alone; the caller's text names the download.
    state.code = models::variant_failed;
    state.last_error = fetched.error().text();
    fetched.error().context("download " + std::string(models::text_embedding_model.model_id));
    return fetched;
  }
  state.code = models::variant_ready;
  state.last_error.reset();
  MODEL_PROGRESS().store(1.0F);
  return fetched;
}

}  // namespace minutari::search::embed
