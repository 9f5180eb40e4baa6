#include "core/engines/sherpa_api.hpp"

#include "core/engines/onnx_environment.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <string>

namespace minutari::engines::sherpa {
namespace {

constexpr const char* library_name = "libsherpa-onnx-c-api.so";

// The pinned copy comes first; an installed application finds the library on the loader's search path.
void* open_library(std::string& error) {
  const auto pinned = std::filesystem::path(MINUTARI_SHERPA_DIR) / library_name;
  if (std::filesystem::exists(pinned)) {
    if (void* handle = dlopen(pinned.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
    error = dlerror();
    return nullptr;
  }
  if (void* handle = dlopen(library_name, RTLD_NOW | RTLD_LOCAL)) return handle;
  error = dlerror();
  return nullptr;
}

template <class Function>
Status resolve(void* handle, const char* name, Function*& slot) {
  void* symbol = dlsym(handle, name);
  if (!symbol) return fail(std::string("missing symbol ") + name);
  slot = reinterpret_cast<Function*>(symbol);
  return {};
}

Result<const Api*> load() {
  std::string load_error;
  void* handle = open_library(load_error);
  if (!handle) return std::unexpected(Error(load_error).context("load sherpa-onnx"));

  auto api = std::make_unique<Api>();
  const Status resolved = [&]() -> Status {
    for (Status step : {
             resolve(handle, "SherpaOnnxGetVersionStr", api->get_version_str),
             resolve(handle, "SherpaOnnxCreateOfflineRecognizer", api->create_offline_recognizer),
             resolve(handle, "SherpaOnnxDestroyOfflineRecognizer", api->destroy_offline_recognizer),
             resolve(handle, "SherpaOnnxCreateOfflineStream", api->create_offline_stream),
             resolve(handle, "SherpaOnnxDestroyOfflineStream", api->destroy_offline_stream),
             resolve(handle, "SherpaOnnxAcceptWaveformOffline", api->accept_waveform_offline),
             resolve(handle, "SherpaOnnxDecodeOfflineStream", api->decode_offline_stream),
             resolve(handle, "SherpaOnnxGetOfflineStreamResult", api->get_offline_stream_result),
             resolve(handle, "SherpaOnnxDestroyOfflineRecognizerResult", api->destroy_offline_recognizer_result),
             resolve(handle, "SherpaOnnxCreateSpeakerEmbeddingExtractor", api->create_speaker_embedding_extractor),
             resolve(handle, "SherpaOnnxDestroySpeakerEmbeddingExtractor", api->destroy_speaker_embedding_extractor),
             resolve(handle, "SherpaOnnxSpeakerEmbeddingExtractorDim", api->speaker_embedding_extractor_dim),
             resolve(handle, "SherpaOnnxSpeakerEmbeddingExtractorCreateStream",
                     api->speaker_embedding_extractor_create_stream),
             resolve(handle, "SherpaOnnxSpeakerEmbeddingExtractorIsReady", api->speaker_embedding_extractor_is_ready),
             resolve(handle, "SherpaOnnxSpeakerEmbeddingExtractorComputeEmbedding",
                     api->speaker_embedding_extractor_compute_embedding),
             resolve(handle, "SherpaOnnxSpeakerEmbeddingExtractorDestroyEmbedding",
                     api->speaker_embedding_extractor_destroy_embedding),
             resolve(handle, "SherpaOnnxOnlineStreamAcceptWaveform", api->online_stream_accept_waveform),
             resolve(handle, "SherpaOnnxOnlineStreamInputFinished", api->online_stream_input_finished),
             resolve(handle, "SherpaOnnxDestroyOnlineStream", api->destroy_online_stream),
         }) {
      if (!step) return step;
    }
    return {};
  }();
  if (!resolved) return std::unexpected(Error(resolved.error()).context("load sherpa-onnx"));

  const std::string version = api->get_version_str();
  if (version != pinned_version) {
    return std::unexpected(
        Error("release " + version + " found, " + pinned_version + " expected").context("load sherpa-onnx"));
  }
  if (auto held = onnx::hold_environment(handle); !held) {
    return std::unexpected(Error(held.error()).context("load sherpa-onnx"));
  }
  // Kept for the life of the process, like the library itself.
  return api.release();
}

}  // namespace

Result<const Api*> api() {
  static const Result<const Api*> loaded = load();
  return loaded;
}

}  // namespace minutari::engines::sherpa
