#include "core/transcribe/model_catalogue.hpp"

#include "core/paths.hpp"
#include "core/settings.hpp"

#include <cstdlib>

namespace minutari::transcribe::model {
namespace {

constexpr ModelFile hugging_face_file(std::string_view name, std::string_view remote_path, uint64_t floor) {
  return {.name = name, .host = Host::hugging_face, .remote_path = remote_path, .floor = floor};
}

// sherpa-onnx's Whisper exports. Floors sit about 1 % under the sizes the host publishes; the sizes of
// the full-precision large-v3 files are known only to three digits, so their floors leave more room.
constexpr ModelFile turbo_tokens = hugging_face_file(
    "turbo-tokens.txt", "/csukuangfj/sherpa-onnx-whisper-turbo/resolve/main/turbo-tokens.txt", 800'000);
constexpr ModelFile large_tokens = hugging_face_file(
    "large-v3-tokens.txt", "/csukuangfj/sherpa-onnx-whisper-large-v3/resolve/main/large-v3-tokens.txt", 800'000);

constexpr ModelFile turbo_encoder_weights[] = {hugging_face_file(
    "turbo-encoder.weights", "/csukuangfj/sherpa-onnx-whisper-turbo/resolve/main/turbo-encoder.weights",
    2'590'000'000)};
constexpr ModelFile large_weights[] = {
    hugging_face_file("large-v3-encoder.weights",
                      "/csukuangfj/sherpa-onnx-whisper-large-v3/resolve/main/large-v3-encoder.weights",
                      2'940'000'000),
    hugging_face_file("large-v3-decoder.weights",
                      "/csukuangfj/sherpa-onnx-whisper-large-v3/resolve/main/large-v3-decoder.weights",
                      3'170'000'000),
};

// The release tag's name is misspelt on the host.
constexpr ModelFile github_file(std::string_view name, std::string_view remote_path, uint64_t floor) {
  return {.name = name, .host = Host::github, .remote_path = remote_path, .floor = floor};
}

}  // namespace

// Memory is the weights plus the recogniser's working memory: about 0.5 GB for turbo and 0.75 GB for
// large-v3, whose 32 decoder layers keep a far larger cross-attention cache.
// The tables are indexed by the codes of the settings' choices.
static_assert(whisper_variant_count == settings::ChoiceNames<settings::WhisperModel>::names.size());
static_assert(std::tuple_size_v<decltype(embedding_models)> ==
              settings::ChoiceNames<settings::DiarizationModel>::names.size());

const std::array<WhisperModelSpec, whisper_variant_count> whisper_models{{
    {.model_id = "large-v3-turbo-q5_0",
     .encoder = hugging_face_file("turbo-encoder.int8.onnx",
                                  "/csukuangfj/sherpa-onnx-whisper-turbo/resolve/main/turbo-encoder.int8.onnx",
                                  670'000'000),
     .decoder = hugging_face_file("turbo-decoder.int8.onnx",
                                  "/csukuangfj/sherpa-onnx-whisper-turbo/resolve/main/turbo-decoder.int8.onnx",
                                  358'000'000),
     .tokens = turbo_tokens,
     .external_weights = {},
     .memory = 1'500'000'000},
    {.model_id = "large-v3-turbo-q8_0",
     .encoder = hugging_face_file("turbo-encoder.onnx",
                                  "/csukuangfj/sherpa-onnx-whisper-turbo/resolve/main/turbo-encoder.onnx", 720'000),
     .decoder = hugging_face_file("turbo-decoder.onnx",
                                  "/csukuangfj/sherpa-onnx-whisper-turbo/resolve/main/turbo-decoder.onnx",
                                  630'000'000),
     .tokens = turbo_tokens,
     .external_weights = turbo_encoder_weights,
     .memory = 3'750'000'000},
    {.model_id = "large-v3-q5_0",
     .encoder = hugging_face_file("large-v3-encoder.int8.onnx",
                                  "/csukuangfj/sherpa-onnx-whisper-large-v3/resolve/main/large-v3-encoder.int8.onnx",
                                  760'000'000),
     .decoder = hugging_face_file("large-v3-decoder.int8.onnx",
                                  "/csukuangfj/sherpa-onnx-whisper-large-v3/resolve/main/large-v3-decoder.int8.onnx",
                                  1'000'000'000),
     .tokens = large_tokens,
     .external_weights = {},
     .memory = 2'500'000'000},
    {.model_id = "large-v3",
     .encoder = hugging_face_file("large-v3-encoder.onnx",
                                  "/csukuangfj/sherpa-onnx-whisper-large-v3/resolve/main/large-v3-encoder.onnx",
                                  740'000),
     .decoder = hugging_face_file("large-v3-decoder.onnx",
                                  "/csukuangfj/sherpa-onnx-whisper-large-v3/resolve/main/large-v3-decoder.onnx",
                                  2'780'000),
     .tokens = large_tokens,
     .external_weights = large_weights,
     .memory = 7'000'000'000},
}};

const std::array<EmbeddingModelSpec, 5> embedding_models{{
    {.model_id = "wespeaker-resnet293-voxceleb",
     .file = github_file("wespeaker_en_voxceleb_resnet293_LM.onnx",
                         "/k2-fsa/sherpa-onnx/releases/download/speaker-recongition-models/wespeaker_en_voxceleb_resnet293_LM.onnx", 110'000'000)},
    {.model_id = "wespeaker-resnet34-voxceleb",
     .file = github_file("wespeaker_en_voxceleb_resnet34_LM.onnx",
                         "/k2-fsa/sherpa-onnx/releases/download/speaker-recongition-models/wespeaker_en_voxceleb_resnet34_LM.onnx", 20'000'000)},
    {.model_id = "3dspeaker-campplus-voxceleb",
     .file = github_file("3dspeaker_speech_campplus_sv_en_voxceleb_16k.onnx",
                         "/k2-fsa/sherpa-onnx/releases/download/speaker-recongition-models/3dspeaker_speech_campplus_sv_en_voxceleb_16k.onnx", 20'000'000)},
    {.model_id = "3dspeaker-campplus-zhcn-common",
     .file = github_file("3dspeaker_speech_campplus_sv_zh-cn_16k-common.onnx",
                         "/k2-fsa/sherpa-onnx/releases/download/speaker-recongition-models/3dspeaker_speech_campplus_sv_zh-cn_16k-common.onnx", 28'000'000)},
    {.model_id = "3dspeaker-eres2netv2-zhcn-common",
     .file = github_file("3dspeaker_speech_eres2netv2_sv_zh-cn_16k-common.onnx",
                         "/k2-fsa/sherpa-onnx/releases/download/speaker-recongition-models/3dspeaker_speech_eres2netv2_sv_zh-cn_16k-common.onnx",
                         71'000'000)},
}};

// The host keeps it as "model.onnx" in the export's own repository.
const SegmentationModelSpec segmentation_model{
    .model_id = "pyannote-segmentation-3.0",
    .file = hugging_face_file("pyannote-segmentation-3-0.onnx",
                              "/csukuangfj/sherpa-onnx-pyannote-segmentation-3-0/resolve/main/model.onnx", 5'000'000)};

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

std::string address_for(const ModelFile& file) {
  static const std::string base_override = [] {
    const char* value = std::getenv("MINUTARI_MODEL_BASE_URL");
    std::string base = value != nullptr ? value : "";
    while (base.ends_with('/')) base.pop_back();
    return base;
  }();
  if (!base_override.empty()) return base_override + std::string(file.remote_path);
  const std::string_view base = file.host == Host::github ? "https://github.com" : "https://huggingface.co";
  return std::string(base) + std::string(file.remote_path);
}

Result<std::filesystem::path> path_for(const ModelFile& file) {
  auto folder = paths::models_dir();
  if (!folder) return std::unexpected(std::move(folder.error()));
  return *folder / file.name;
}

}  // namespace minutari::transcribe::model

namespace minutari::transcribe {

Result<model::WhisperPaths> model_path_for(uint8_t variant) {
  const auto& spec = model::whisper_spec(variant);
  auto folder = paths::models_dir();
  if (!folder) return std::unexpected(std::move(folder.error()));
  return model::WhisperPaths{.encoder = *folder / spec.encoder.name,
                             .decoder = *folder / spec.decoder.name,
                             .tokens = *folder / spec.tokens.name};
}

}  // namespace minutari::transcribe
