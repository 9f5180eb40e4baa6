#pragma once

#include "core/engines/sherpa_api.hpp"
#include "core/error.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

// Opening sherpa-onnx's offline Whisper recognizer on one model's files.
namespace minutari::engines::whisper {

using std::filesystem::path;

// The files of one exported Whisper model. `weights` are external tensor files that the encoder or decoder
// refer to by name (the full-precision exports); the engine finds them beside those files.
struct ModelFiles {
  path encoder;
  path decoder;
  path tokens;
  std::vector<path> weights;

  // Encoder, decoder, tokens, then the weights: the order the model check takes.
  std::vector<path> all() const;
};

struct RecognizerDeleter {
  const sherpa::Api* api;
  void operator()(const sherpa::SherpaOnnxOfflineRecognizer* recognizer) const {
    api->destroy_offline_recognizer(recognizer);
  }
};
using Recognizer = std::unique_ptr<const sherpa::SherpaOnnxOfflineRecognizer, RecognizerDeleter>;

// Greedy decoding, language detected, segment timestamps on, debug output off, CPU. Fails with
// "recognizer could not be created from <encoder>" when the engine refuses the files (for example a
// missing one): the engine reports why only on its own error stream.
Result<Recognizer> create_recognizer(const sherpa::Api& api, const ModelFiles& files, int32_t threads);

}  // namespace minutari::engines::whisper
