#pragma once

#include "core/audio/diarize2.hpp"
#include "core/engines/sherpa_api.hpp"
#include "core/error.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

// sherpa-onnx's speaker-embedding extractor: one voice embedding per stretch of 16 kHz samples.
namespace minutari::audio::diarize2 {

// "SHERPA_PROVIDER" when it is set, valid UTF-8 and not empty; otherwise "cpu".
std::string execution_provider();

class Extractor {
 public:
  int32_t dim() const { return dim_; }

  // The embedding of the samples, as the engine gives it (not yet scaled). Errors, one message each:
  // "Failed to create SherpaOnnxOnlineStream", "Embedding extractor is not ready",
  // "Failed to compute speaker embedding".
  Result<Embedding> compute(std::span<const float> samples) const;

 private:
  struct Deleter {
    const engines::sherpa::Api* api;
    void operator()(const engines::sherpa::SherpaOnnxSpeakerEmbeddingExtractor* extractor) const {
      api->destroy_speaker_embedding_extractor(extractor);
    }
  };
  using Handle = std::unique_ptr<const engines::sherpa::SherpaOnnxSpeakerEmbeddingExtractor, Deleter>;

  Extractor(const engines::sherpa::Api& api, Handle handle, int32_t dim)
      : api_(&api), handle_(std::move(handle)), dim_(dim) {}
  friend Result<Extractor> new_extractor(const std::filesystem::path& model);

  const engines::sherpa::Api* api_;
  Handle handle_;
  int32_t dim_;
};

// Opens the model once the file exists ("model not found at <path>") and has passed the model check in a child
// process (a corrupt file would end this process inside the engine). Other errors: the engine's library could
// not be loaded, or "speaker embedding extractor could not be created from <path>".
Result<Extractor> new_extractor(const std::filesystem::path& model);

}  // namespace minutari::audio::diarize2
