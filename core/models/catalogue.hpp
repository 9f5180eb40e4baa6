#pragma once

#include "core/error.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The model files the core fetches into the library's models folder: what each is called, where it comes
// from and the smallest size a complete copy can have.
namespace minutari::models {

// The public model-file hosts. Every address is a host's base address followed by the file's path there.
enum class Host : uint8_t { hugging_face, github };

struct ModelFile {
  // Name in the models folder.
  std::string_view name;
  // Smallest size in bytes a complete file may have; a little under the published size.
  uint64_t floor;
  Host host;
  // Folder on the host, starting with "/".
  std::string_view remote_folder;
  // Name on the host when it differs from the local one.
  std::string_view remote_name = {};
  // SHA-256 of the published file, for a host that announces none with its downloads; "" when unknown.
  std::string_view sha256 = {};
};

// One Whisper variant: an ONNX export (encoder, decoder, token table) for sherpa-onnx's offline recogniser.
// The index in `whisper_models` is the code of the settings field `whisper_model`.
struct WhisperModelSpec {
  // The id shown in messages.
  std::string_view model_id;
  ModelFile encoder;
  ModelFile decoder;
  ModelFile tokens;
  // External tensor data of the full-precision graphs; ONNX Runtime looks for it beside the graph.
  std::span<const ModelFile> external_weights;
  // Memory the variant needs while recognising, in bytes.
  uint64_t memory;
};

// Every file of a variant, in the order a download fetches them.
std::vector<ModelFile> files_of(const WhisperModelSpec& spec);

// The index in `embedding_models` is the code of the settings field `diarization_model`.
struct EmbeddingModelSpec {
  std::string_view model_id;
  ModelFile file;
};

struct SegmentationModelSpec {
  std::string_view model_id;
  ModelFile file;
};

// The multilingual sentence-embedding model of semantic search, one GGUF file run by the local-model library.
struct TextEmbeddingModelSpec {
  // The id shown in messages.
  std::string_view model_id;
  // Stored with every vector it made, so that vectors of another model are never compared with its own.
  std::string_view vector_model;
  ModelFile file;
};

inline constexpr uint8_t whisper_variant_count = 4;

extern const std::array<WhisperModelSpec, whisper_variant_count> whisper_models;
extern const std::array<EmbeddingModelSpec, 5> embedding_models;
extern const SegmentationModelSpec segmentation_model;
extern const TextEmbeddingModelSpec text_embedding_model;

// The row of a variant; any index past the table reads as variant 0, as the core interface maps it.
const WhisperModelSpec& whisper_spec(uint8_t variant);
// The row of a `diarization_model` code; past the table reads as row 0.
const EmbeddingModelSpec& embedding_spec(uint8_t row);

// The file's path on its host.
std::string remote_path(const ModelFile& file);

// Where a file is fetched from: its host's HTTPS base address, or the base address in
// MINUTARI_MODEL_BASE_URL for every host, read on each call as the folders' variables are.
std::string address_for(const ModelFile& file);

// A file's place in the models folder; fails only when the folder can't be resolved.
Result<std::filesystem::path> path_for(const ModelFile& file);

// The files sherpa-onnx's Whisper recogniser opens; the external weights lie beside them.
struct WhisperPaths {
  std::filesystem::path encoder;
  std::filesystem::path decoder;
  std::filesystem::path tokens;
};

// The variant's files in the models folder. Its only error is that of `paths::models_dir`.
Result<WhisperPaths> model_path_for(uint8_t variant);

}  // namespace minutari::models
