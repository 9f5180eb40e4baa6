// Hands sherpa-onnx configuration records with a distinct marker in every field, and debug output on, to the
// real library; it prints each configuration as it read it, which shows whether our records match its layout.
// The files do not exist, so creation must come back empty: exit 0 when it does.
#include "core/engines/sherpa_api.hpp"

#include <cstdio>
#include <string_view>

using namespace minutari::engines::sherpa;

namespace {

int recognizer(const Api& api) {
  SherpaOnnxOfflineRecognizerConfig c{};
  c.feat_config = {16001, 81};
  c.model_config.transducer = {"transducer.encoder", "transducer.decoder", "transducer.joiner"};
  c.model_config.paraformer = {"paraformer.model"};
  c.model_config.nemo_ctc = {"nemo_ctc.model"};
  c.model_config.whisper = {"whisper.encoder", "whisper.decoder", "whisper.language", "whisper.task", 7, 1, 1};
  c.model_config.tdnn = {"tdnn.model"};
  c.model_config.tokens = "model.tokens";
  c.model_config.num_threads = 3;
  c.model_config.debug = 1;
  c.model_config.provider = "model.provider";
  c.model_config.model_type = "model.model_type";
  c.model_config.modeling_unit = "model.modeling_unit";
  c.model_config.bpe_vocab = "model.bpe_vocab";
  c.model_config.telespeech_ctc = "model.telespeech_ctc";
  c.model_config.sense_voice = {"sense_voice.model", "sense_voice.language", 1};
  c.model_config.moonshine = {"moonshine.preprocessor", "moonshine.encoder", "moonshine.uncached_decoder",
                              "moonshine.cached_decoder", "moonshine.merged_decoder"};
  c.model_config.fire_red_asr = {"fire_red_asr.encoder", "fire_red_asr.decoder"};
  c.model_config.dolphin = {"dolphin.model"};
  c.model_config.zipformer_ctc = {"zipformer_ctc.model"};
  c.model_config.canary = {"canary.encoder", "canary.decoder", "canary.src_lang", "canary.tgt_lang", 1};
  c.model_config.wenet_ctc = {"wenet_ctc.model"};
  c.model_config.omnilingual = {"omnilingual.model"};
  c.model_config.medasr = {"medasr.model"};
  c.model_config.funasr_nano = {"funasr_nano.encoder_adaptor", "funasr_nano.llm", "funasr_nano.embedding",
                                "funasr_nano.tokenizer", "funasr_nano.system_prompt", "funasr_nano.user_prompt",
                                77, 0.5f, 0.25f, 99, "funasr_nano.language", 1, "funasr_nano.hotwords"};
  c.model_config.fire_red_asr_ctc = {"fire_red_asr_ctc.model"};
  c.model_config.qwen3_asr = {"qwen3_asr.conv_frontend", "qwen3_asr.encoder", "qwen3_asr.decoder",
                              "qwen3_asr.tokenizer", 55, 66, 0.75f, 0.125f, 44, "qwen3_asr.hotwords"};
  c.model_config.cohere_transcribe = {"cohere_transcribe.encoder", "cohere_transcribe.decoder",
                                      "cohere_transcribe.language", 1, 1};
  c.lm_config = {"lm.model", 0.375f};
  c.decoding_method = "recognizer.decoding_method";
  c.max_active_paths = 5;
  c.hotwords_file = "recognizer.hotwords_file";
  c.hotwords_score = 1.75f;
  c.rule_fsts = "recognizer.rule_fsts";
  c.rule_fars = "recognizer.rule_fars";
  c.blank_penalty = 0.625f;
  c.hr = {"hr.dict_dir", "hr.lexicon", "hr.rule_fsts"};
  return api.create_offline_recognizer(&c) == nullptr ? 0 : 1;
}

int extractor(const Api& api) {
  SherpaOnnxSpeakerEmbeddingExtractorConfig c{"extractor.model", 3, 1, "extractor.provider"};
  return api.create_speaker_embedding_extractor(&c) == nullptr ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  auto api = minutari::engines::sherpa::api();
  if (!api) {
    std::fprintf(stderr, "%s\n", api.error().text().c_str());
    return 2;
  }
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "recognizer") return recognizer(**api);
  if (mode == "extractor") return extractor(**api);
  return 3;
}
