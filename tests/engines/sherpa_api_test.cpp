#include "core/engines/sherpa_api.hpp"
#include "core/engines/sherpa_whisper.hpp"
#include "tests/support/process.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/tiny_whisper.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace minutari::engines {
namespace {

using test::run_process;

const std::string probe = std::string(MINUTARI_PROBE_DIR) + "/sherpa_config_probe";

TEST(SherpaApi, LoadsThePinnedReleaseAndResolvesEveryFunction) {
  auto api = sherpa::api();
  ASSERT_TRUE(api) << api.error().text();
  EXPECT_STREQ((*api)->get_version_str(), "1.13.8");
  // A second call gives the same table: the library is opened once.
  EXPECT_EQ(*sherpa::api(), *api);
}

// The library prints each configuration as it read it; every marker must land in the field of its name.
TEST(SherpaApi, RecognizerRecordsMatchTheLibraryLayout) {
  const auto output = run_process({probe, "recognizer"});
  ASSERT_EQ(output.exit_code, 0) << output.err;
  const std::vector<std::string> expected = {
      "FeatureExtractorConfig(sampling_rate=16001, feature_dim=81,",
      "OfflineTransducerModelConfig(encoder_filename=\"transducer.encoder\", decoder_filename=\"transducer.decoder\", "
      "joiner_filename=\"transducer.joiner\")",
      "OfflineParaformerModelConfig(model=\"paraformer.model\")",
      "OfflineNemoEncDecCtcModelConfig(model=\"nemo_ctc.model\")",
      "OfflineWhisperModelConfig(encoder=\"whisper.encoder\", decoder=\"whisper.decoder\", "
      "language=\"whisper.language\", task=\"whisper.task\", tail_paddings=7, enable_token_timestamps=True, "
      "enable_segment_timestamps=True",
      "OfflineFireRedAsrModelConfig(encoder=\"fire_red_asr.encoder\", decoder=\"fire_red_asr.decoder\")",
      "OfflineTdnnModelConfig(model=\"tdnn.model\")",
      "OfflineZipformerCtcModelConfig(model=\"zipformer_ctc.model\")",
      "OfflineWenetCtcModelConfig(model=\"wenet_ctc.model\")",
      "OfflineSenseVoiceModelConfig(model=\"sense_voice.model\", language=\"sense_voice.language\", use_itn=True)",
      "OfflineMoonshineModelConfig(preprocessor=\"moonshine.preprocessor\", encoder=\"moonshine.encoder\", "
      "uncached_decoder=\"moonshine.uncached_decoder\", cached_decoder=\"moonshine.cached_decoder\", "
      "merged_decoder=\"moonshine.merged_decoder\"",
      "OfflineDolphinModelConfig(model=\"dolphin.model\")",
      "OfflineCanaryModelConfig(encoder=\"canary.encoder\", decoder=\"canary.decoder\", src_lang=\"canary.src_lang\", "
      "tgt_lang=\"canary.tgt_lang\", use_pnc=True)",
      "OfflineCohereTranscribeModelConfig(encoder=\"cohere_transcribe.encoder\", decoder=\"cohere_transcribe.decoder\", "
      "language=\"cohere_transcribe.language\", use_punct=True, use_itn=True)",
      "OfflineOmnilingualAsrCtcModelConfig(model=\"omnilingual.model\")",
      "OfflineFunASRNanoModelConfig(encoder_adaptor=\"funasr_nano.encoder_adaptor\", llm=\"funasr_nano.llm\", "
      "embedding=\"funasr_nano.embedding\", tokenizer=\"funasr_nano.tokenizer\", "
      "system_prompt=\"funasr_nano.system_prompt\", user_prompt=\"funasr_nano.user_prompt\", max_new_tokens=77, "
      "temperature=0.5, top_p=0.25, seed=99, language=\"funasr_nano.language\", itn=True, "
      "hotwords=\"funasr_nano.hotwords\")",
      "OfflineMedAsrCtcModelConfig(model=\"medasr.model\")",
      "OfflineFireRedAsrCtcModelConfig(model=\"fire_red_asr_ctc.model\")",
      "OfflineQwen3ASRModelConfig(conv_frontend=\"qwen3_asr.conv_frontend\", encoder=\"qwen3_asr.encoder\", "
      "decoder=\"qwen3_asr.decoder\", tokenizer=\"qwen3_asr.tokenizer\", hotwords=\"qwen3_asr.hotwords\", "
      "max_total_len=55, max_new_tokens=66, temperature=0.75, top_p=0.125, seed=44)",
      "telespeech_ctc=\"model.telespeech_ctc\", tokens=\"model.tokens\", num_threads=3, debug=True, "
      "provider=\"model.provider\", model_type=\"model.model_type\", modeling_unit=\"model.modeling_unit\", "
      "bpe_vocab=\"model.bpe_vocab\")",
      "OfflineLMConfig(model=\"lm.model\", scale=0.375,",
      "decoding_method=\"recognizer.decoding_method\", max_active_paths=5, "
      "hotwords_file=\"recognizer.hotwords_file\", hotwords_score=1.75, blank_penalty=0.625, "
      "rule_fsts=\"recognizer.rule_fsts\", rule_fars=\"recognizer.rule_fars\", "
      "hr=HomophoneReplacerConfig(lexicon=\"hr.lexicon\", rule_fsts=\"hr.rule_fsts\"))",
  };
  for (const auto& part : expected) EXPECT_NE(output.err.find(part), std::string::npos) << part;
}

TEST(SherpaApi, ExtractorRecordMatchesTheLibraryLayout) {
  const auto output = run_process({probe, "extractor"});
  ASSERT_EQ(output.exit_code, 0) << output.err;
  EXPECT_NE(output.err.find("SpeakerEmbeddingExtractorConfig(model=\"extractor.model\", num_threads=3, debug=True, "
                            "provider=\"extractor.provider\")"),
            std::string::npos)
      << output.err;
}

TEST(SherpaApi, RecognizerOnMissingFilesFailsCleanly) {
  test::TempDir dir;
  auto api = sherpa::api();
  ASSERT_TRUE(api);
  const whisper::ModelFiles files{dir / "encoder.onnx", dir / "decoder.onnx", dir / "tokens.txt", {}};
  auto recognizer = whisper::create_recognizer(**api, files, 1);
  ASSERT_FALSE(recognizer);
  EXPECT_EQ(recognizer.error().text(), "recognizer could not be created from " + files.encoder.string());
}

TEST(SherpaApi, ExtractorOnMissingFileFailsCleanly) {
  test::TempDir dir;
  auto api = sherpa::api();
  ASSERT_TRUE(api);
  const auto model = (dir / "embedding.onnx").string();
  sherpa::SherpaOnnxSpeakerEmbeddingExtractorConfig config{model.c_str(), 1, 0, "cpu"};
  EXPECT_EQ((*api)->create_speaker_embedding_extractor(&config), nullptr);
}

// The library also serialises each result as JSON: the record read through our layout must say the same.
TEST(SherpaApi, RecognizerResultRecordMatchesItsJson) {
  test::TempDir dir;
  const auto files = test::write_tiny_whisper_model(dir.path());
  const auto* api = *sherpa::api();
  auto recognizer = whisper::create_recognizer(*api, files, 1);
  ASSERT_TRUE(recognizer) << recognizer.error().text();
  const auto* stream = api->create_offline_stream(recognizer->get());
  ASSERT_NE(stream, nullptr);
  const std::vector<float> samples(5 * 16000, 0.01f);
  api->accept_waveform_offline(stream, 16000, samples.data(), static_cast<int32_t>(samples.size()));
  api->decode_offline_stream(recognizer->get(), stream);
  const auto* result = api->get_offline_stream_result(stream);
  ASSERT_NE(result, nullptr);

  const auto json = nlohmann::json::parse(result->json);
  EXPECT_EQ(result->text, json["text"].get<std::string>());
  EXPECT_EQ(result->text, std::string("Hello world. Second part."));
  ASSERT_EQ(result->count, static_cast<int32_t>(json["tokens"].size()));
  for (int32_t i = 0; i < result->count; ++i) EXPECT_EQ(result->tokens_arr[i], json["tokens"][i].get<std::string>());
  ASSERT_EQ(result->segment_count, 2);
  ASSERT_EQ(json["segment_texts"].size(), 2u);
  for (int32_t i = 0; i < result->segment_count; ++i) {
    EXPECT_EQ(result->segment_texts_arr[i], json["segment_texts"][i].get<std::string>());
    EXPECT_FLOAT_EQ(result->segment_timestamps[i], json["segment_timestamps"][i].get<float>());
    EXPECT_FLOAT_EQ(result->segment_durations[i], json["segment_durations"][i].get<float>());
  }
  EXPECT_FLOAT_EQ(result->segment_timestamps[1], 1.5f);
  api->destroy_offline_recognizer_result(result);
  api->destroy_offline_stream(stream);
}

}  // namespace
}  // namespace minutari::engines
