#include "core/models/catalogue.hpp"

#include "core/paths.hpp"
#include "core/settings.hpp"

#include <cstdlib>

namespace minutari::models {
namespace {

constexpr std::string_view turbo_folder = "/csukuangfj/sherpa-onnx-whisper-turbo/resolve/main";
constexpr std::string_view large_folder = "/csukuangfj/sherpa-onnx-whisper-large-v3/resolve/main";
// The release tag's name is misspelt on the host.
constexpr std::string_view speaker_folder = "/k2-fsa/sherpa-onnx/releases/download/speaker-recongition-models";

constexpr ModelFile turbo_file(std::string_view name, uint64_t floor) {
  return {.name = name, .floor = floor, .host = Host::hugging_face, .remote_folder = turbo_folder};
}
constexpr ModelFile large_file(std::string_view name, uint64_t floor) {
  return {.name = name, .floor = floor, .host = Host::hugging_face, .remote_folder = large_folder};
}
// The release host announces no digest with its downloads, so the catalogue carries each file's.
constexpr ModelFile speaker_file(std::string_view name, uint64_t floor, std::string_view sha256) {
  return {.name = name, .floor = floor, .host = Host::github, .remote_folder = speaker_folder, .sha256 = sha256};
}

// sherpa-onnx's Whisper exports. Floors sit about 1 % under the sizes the host publishes; the sizes of
// the full-precision large-v3 files are known only to three digits, so their floors leave more room.
constexpr ModelFile turbo_tokens = turbo_file("turbo-tokens.txt", 800'000);
constexpr ModelFile large_tokens = large_file("large-v3-tokens.txt", 800'000);
// Both exports of a model use one remote token table, but each variant keeps a copy of its own: a variant
// whose files fail the model check loses them all, and must not take a good sibling's table with it.
constexpr ModelFile local_copy(ModelFile remote, std::string_view name) {
  remote.remote_name = remote.name;
  remote.name = name;
  return remote;
}
constexpr ModelFile turbo_full_tokens = local_copy(turbo_tokens, "turbo-full-tokens.txt");
constexpr ModelFile large_full_tokens = local_copy(large_tokens, "large-v3-full-tokens.txt");
constexpr ModelFile turbo_encoder_weights[] = {turbo_file("turbo-encoder.weights", 2'590'000'000)};
constexpr ModelFile large_weights[] = {
    large_file("large-v3-encoder.weights", 2'940'000'000),
    large_file("large-v3-decoder.weights", 3'170'000'000),
};

}  // namespace

// The tables are indexed by the codes of the settings' choices.
static_assert(whisper_variant_count == settings::ChoiceNames<settings::WhisperModel>::names.size());
static_assert(std::tuple_size_v<decltype(embedding_models)> ==
              settings::ChoiceNames<settings::DiarizationModel>::names.size());

// Memory is the weights plus the recogniser's working memory: about 0.5 GB for turbo and 0.75 GB for
// large-v3, whose 32 decoder layers keep a far larger cross-attention cache.

const std::array<WhisperModelSpec, whisper_variant_count> whisper_models{{
    {.model_id = "large-v3-turbo-q5_0",
     .encoder = turbo_file("turbo-encoder.int8.onnx", 670'000'000),
     .decoder = turbo_file("turbo-decoder.int8.onnx", 358'000'000),
     .tokens = turbo_tokens,
     .external_weights = {},
     .memory = 1'500'000'000},
    {.model_id = "large-v3-turbo-q8_0",
     .encoder = turbo_file("turbo-encoder.onnx", 720'000),
     .decoder = turbo_file("turbo-decoder.onnx", 630'000'000),
     .tokens = turbo_full_tokens,
     .external_weights = turbo_encoder_weights,
     .memory = 3'750'000'000},
    {.model_id = "large-v3-q5_0",
     .encoder = large_file("large-v3-encoder.int8.onnx", 760'000'000),
     .decoder = large_file("large-v3-decoder.int8.onnx", 1'000'000'000),
     .tokens = large_tokens,
     .external_weights = {},
     .memory = 2'500'000'000},
    {.model_id = "large-v3",
     .encoder = large_file("large-v3-encoder.onnx", 740'000),
     .decoder = large_file("large-v3-decoder.onnx", 2'780'000),
     .tokens = large_full_tokens,
     .external_weights = large_weights,
     .memory = 7'000'000'000},
}};

const std::array<EmbeddingModelSpec, 5> embedding_models{{
    {.model_id = "wespeaker-resnet293-voxceleb",
     .file = speaker_file("wespeaker_en_voxceleb_resnet293_LM.onnx", 110'000'000,
                          "f65dbc820e534eef64ae12d1e289e20244d60e60f7f00d7b092092b1c458be2e")},
    {.model_id = "wespeaker-resnet34-voxceleb",
     .file = speaker_file("wespeaker_en_voxceleb_resnet34_LM.onnx", 20'000'000,
                          "e9848563da86f263117134dfd7ad63c92355b37de492b55e325400c9d9c39012")},
    {.model_id = "3dspeaker-campplus-voxceleb",
     .file = speaker_file("3dspeaker_speech_campplus_sv_en_voxceleb_16k.onnx", 20'000'000,
                          "357a834f702b80161e5b981182c038e18553c1f2ca752ed6cec2052365d4129b")},
    {.model_id = "3dspeaker-campplus-zhcn-common",
     .file = speaker_file("3dspeaker_speech_campplus_sv_zh-cn_16k-common.onnx", 28'000'000,
                          "f682b514c05d947ee3fa91cd6ec6c5c7543479a128373fa29b1faedccd21fd11")},
    {.model_id = "3dspeaker-eres2netv2-zhcn-common",
     .file = speaker_file("3dspeaker_speech_eres2netv2_sv_zh-cn_16k-common.onnx", 71'000'000,
                          "bf1a75b9930474cf3389ef415e6e5d38ca96fea4a3a00f7e301d080a58ee2239")},
}};

// The host keeps it as "model.onnx" in the export's own repository.
const SegmentationModelSpec segmentation_model{
    .model_id = "pyannote-segmentation-3.0",
    .file = {.name = "pyannote-segmentation-3-0.onnx",
             .floor = 5'000'000,
             .host = Host::hugging_face,
             .remote_folder = "/csukuangfj/sherpa-onnx-pyannote-segmentation-3-0/resolve/main",
             .remote_name = "model.onnx"}};

// The host names the file with a capital Q; the local name keeps the id's spelling.
const TextEmbeddingModelSpec text_embedding_model{
    .model_id = "multilingual-e5-small-q8_0",
    .vector_model = "multilingual-e5-small",
    .file = {.name = "multilingual-e5-small-q8_0.gguf",
             .floor = 131'953'504,
             .host = Host::hugging_face,
             .remote_folder = "/keisuke-miyako/multilingual-e5-small-gguf-q8_0/resolve/main",
             .remote_name = "multilingual-e5-small-Q8_0.gguf"}};

std::vector<ModelFile> files_of(const WhisperModelSpec& spec) {
  std::vector<ModelFile> files{spec.encoder, spec.decoder, spec.tokens};
  files.insert(files.end(), spec.external_weights.begin(), spec.external_weights.end());
  return files;
}

const WhisperModelSpec& whisper_spec(uint8_t variant) {
  return whisper_models[variant < whisper_models.size() ? variant : 0];
}

const EmbeddingModelSpec& embedding_spec(uint8_t row) {
  return embedding_models[row < embedding_models.size() ? row : 0];
}

std::string remote_path(const ModelFile& file) {
  return std::string(file.remote_folder) + "/" + std::string(file.remote_name.empty() ? file.name : file.remote_name);
}

std::string address_for(const ModelFile& file) {
  const char* value = std::getenv("MINUTARI_MODEL_BASE_URL");
  std::string base_override = value != nullptr ? value : "";
  while (base_override.ends_with('/')) base_override.pop_back();
  if (!base_override.empty()) return base_override + remote_path(file);
  const std::string_view base = file.host == Host::github ? "https://github.com" : "https://huggingface.co";
  return std::string(base) + remote_path(file);
}

Result<std::filesystem::path> path_for(const ModelFile& file) {
  auto folder = paths::models_dir();
  if (!folder) return std::unexpected(std::move(folder.error()));
  return *folder / file.name;
}

Result<WhisperPaths> model_path_for(uint8_t variant) {
  const auto& spec = whisper_spec(variant);
  auto folder = paths::models_dir();
  if (!folder) return std::unexpected(std::move(folder.error()));
  return WhisperPaths{.encoder = *folder / spec.encoder.name,
                             .decoder = *folder / spec.decoder.name,
                             .tokens = *folder / spec.tokens.name};
}

}  // namespace minutari::models
