#include "core/search/embed.hpp"

#include "core/engines/local_llm.hpp"
#include "core/models/catalogue.hpp"

#include <algorithm>
#include <cmath>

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

uint8_t model_status() {
  return MODEL_STATE().status([] { return models::complete_on_disk(model_file()); });
}

float model_progress() { return MODEL_STATE().progress(); }

std::string model_last_error() { return MODEL_STATE().last_error(); }

uint64_t model_size_bytes() { return models::size_on_disk(model_file()); }

std::optional<std::filesystem::path> model_file_path() {
  auto path = models::path_for(model_file());
  if (!path) return std::nullopt;
  return *path;
}

Result<std::filesystem::path> ensure_model_on_disk() {
  return MODEL_STATE().run_here(
      {.kind = "embedding", .model_id = models::text_embedding_model.model_id},
      [](const models::Progress& progress) { return models::ensure_file(model_file(), progress); });
}

}  // namespace minutari::search::embed
