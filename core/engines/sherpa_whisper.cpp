#include "core/engines/sherpa_whisper.hpp"

namespace minutari::engines::whisper {

std::vector<path> ModelFiles::all() const {
  std::vector<path> files{encoder, decoder, tokens};
  files.insert(files.end(), weights.begin(), weights.end());
  return files;
}

Result<Recognizer> create_recognizer(const sherpa::Api& api, const ModelFiles& files, int32_t threads) {
  sherpa::SherpaOnnxOfflineRecognizerConfig config{};
  config.feat_config.sample_rate = 16000;
  config.feat_config.feature_dim = 80;
  config.model_config.whisper.encoder = files.encoder.c_str();
  config.model_config.whisper.decoder = files.decoder.c_str();
  // The empty language lets a multilingual model detect it.
  config.model_config.whisper.language = "";
  config.model_config.whisper.task = "transcribe";
  config.model_config.whisper.enable_segment_timestamps = 1;
  config.model_config.tokens = files.tokens.c_str();
  config.model_config.num_threads = threads;
  config.model_config.debug = 0;
  config.model_config.provider = "cpu";
  config.decoding_method = "greedy_search";

  const auto* recognizer = api.create_offline_recognizer(&config);
  if (!recognizer) return fail("recognizer could not be created from " + files.encoder.string());
  return Recognizer(recognizer, RecognizerDeleter{&api});
}

}  // namespace minutari::engines::whisper
