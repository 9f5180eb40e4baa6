// The separation run against the real sherpa-onnx library, with the embedding model served by a loopback host
// or written at test time.
#include "core/audio/diarize2.hpp"

#include "core/audio/embedding_extractor.hpp"
#include "core/models/catalogue.hpp"
#include "core/models/hash_record.hpp"
#include "core/models/sha256.hpp"
#include "tests/support/audio_signals.hpp"
#include "tests/support/env.hpp"
#include "tests/support/own_process.hpp"
#include "tests/support/model_files.hpp"
#include "tests/support/speech_fixture.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/tiny_speaker.hpp"

#include <gtest/gtest.h>

namespace minutari::audio::diarize2 {
namespace {

namespace fs = std::filesystem;

const models::ModelFile& model_file() { return models::embedding_models[3].file; }
fs::path model_path() { return *models::path_for(model_file()); }

// The model's download state and the host it comes from are the process's: each case meets them in a process
// of its own.
class DiarizeLocal : public ::testing::Test, protected test::ModelHome {
 protected:
  void SetUp() override {
    if (!test::in_process_of_its_own()) GTEST_SKIP() << "run in a process of its own";
  }
};

TEST(DiarizeModel, IsTheChineseCampplusModel) {
  EXPECT_EQ(models::embedding_models[3].model_id, "3dspeaker-campplus-zhcn-common");
  EXPECT_EQ(model_file().name, "3dspeaker_speech_campplus_sv_zh-cn_16k-common.onnx");
  EXPECT_EQ(model_file().floor, 28'000'000u);
}

TEST_F(DiarizeLocal, EmptyTrackStillFetchesTheModel) {
  test::serve_model_file(host, model_file());
  const auto [turns, elapsed] = diarize_local({});
  ASSERT_TRUE(turns) << turns.error().text();
  EXPECT_TRUE(turns->empty());
  EXPECT_GT(elapsed.count(), 0);
  EXPECT_EQ(host.requests(models::remote_path(model_file())), 1);
  EXPECT_TRUE(test::holds_model_body(model_path(), test::served_size(model_file())));
}

TEST_F(DiarizeLocal, FailedDownloadEndsTheRunUnderItsContext) {
  const auto [turns, elapsed] = diarize_local(std::vector<float>(16000, 0.0f));
  ASSERT_FALSE(turns);
  ASSERT_GE(turns.error().chain().size(), 2u);
  EXPECT_EQ(turns.error().chain().front(), "ensure multilingual embedding model");
  EXPECT_FALSE(fs::exists(model_path()));
}

std::vector<float> speech_over_tone(const fs::path& folder, const std::string& text, double hz) {
  auto speech = test::synthesized_speech(folder, text);
  const auto tone = test::tone_f32(speech.size(), hz, 0.5, 16000);
  for (std::size_t i = 0; i < speech.size(); ++i) speech[i] += tone[i];
  return speech;
}

// Talk of `seconds` from one voice (speech over its tone), then `pause` seconds of silence.
void talk(std::vector<float>& track, const std::vector<float>& voice, double seconds, double pause) {
  const auto length = static_cast<std::size_t>(seconds * 16000);
  for (std::size_t done = 0; done < length; done += voice.size()) {
    test::place(track, std::vector<float>(voice.begin(), voice.begin() + std::min(voice.size(), length - done)),
                track.size());
  }
  track.resize(track.size() + static_cast<std::size_t>(pause * 16000), 0.0f);
}

TEST_F(DiarizeLocal, CorruptModelIsRefusedWithoutEndingTheProcess) {
  test::place_model_file(model_file());
  test::TempDir folder;
  std::vector<float> track;
  talk(track, speech_over_tone(folder.path(), "a corrupt model must not end the process", 220), 4, 0);

  const auto [turns, elapsed] = diarize_local(track);
  ASSERT_FALSE(turns);
  EXPECT_EQ(turns.error().text(), "init embedding extractor: model file is corrupt: " + model_path().string());
  EXPECT_EQ(turns.error().chain().size(), 1u);
  EXPECT_FALSE(fs::exists(model_path()));
}

// Speech at the very start of the track, whose cluster padding is cut off there, is too short to embed: it makes
// no windows, so the model is never opened and the corrupt file goes unnoticed.
TEST_F(DiarizeLocal, TrackWithOnlyShortSpeechGivesNoTurnsAndOpensNoModel) {
  test::place_model_file(model_file());
  test::TempDir folder;
  const auto word = speech_over_tone(folder.path(), "hello there", 220);
  std::vector<float> track(word.begin() + 4000, word.begin() + 5600);
  track.resize(64000, 0.0f);
  ASSERT_FALSE(vad::speech_clusters(track, 200, 300).value().empty());

  const auto [turns, elapsed] = diarize_local(track);
  ASSERT_TRUE(turns) << turns.error().text();
  EXPECT_TRUE(turns->empty());
  EXPECT_TRUE(fs::exists(model_path()));
}

TEST_F(DiarizeLocal, TwoVoicesTakingTurnsAreSeparated) {
  test::write_tiny_speaker_model(model_path(), model_file().floor);
  // As if a host had vouched for it: the catalogue's digest is the published model's.
  models::remember_sha256(model_path(), models::sha256_of_file(model_path()).value());
  test::TempDir folder;
  const auto low = speech_over_tone(folder.path(), "the quick brown fox jumps over the lazy dog", 220);
  const auto high = speech_over_tone(folder.path(), "seven silver spoons lay on the kitchen table", 3500);
  std::vector<float> track;
  talk(track, low, 10, 1.5);
  talk(track, high, 10, 1.5);
  talk(track, low, 8, 0);

  const auto [turns, elapsed] = diarize_local(track);
  ASSERT_TRUE(turns) << turns.error().text();
  ASSERT_EQ(turns->size(), 3u);
  const std::vector<std::pair<int64_t, int64_t>> expected{{0, 10000}, {11500, 21500}, {23000, 31000}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ((*turns)[i].speaker, i == 1 ? 1 : 0) << i;
    EXPECT_NEAR((*turns)[i].start_ms, expected[i].first, 600) << i;
    EXPECT_NEAR((*turns)[i].end_ms, expected[i].second, 600) << i;
  }
}

TEST(EmbeddingExtractor, MissingModelIsNotOpened) {
  test::TempDir dir;
  const auto extractor = new_extractor(dir / "absent.onnx");
  ASSERT_FALSE(extractor);
  EXPECT_EQ(extractor.error().text(), "model not found at " + (dir / "absent.onnx").string());
}

TEST(EmbeddingExtractor, ProviderComesFromTheEnvironmentWhenUsable) {
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases{
      {std::nullopt, "cpu"}, {"", "cpu"}, {"cuda", "cuda"}, {"\xff\xfe", "cpu"}};
  for (const auto& [value, provider] : cases) {
    test::ScopedEnv env("SHERPA_PROVIDER", value);
    EXPECT_EQ(execution_provider(), provider) << value.value_or("(unset)");
  }
}

TEST(EmbeddingExtractor, SameVoiceLandsTogetherAndOtherVoicesApart) {
  test::TempDir dir;
  test::write_tiny_speaker_model(dir / "speaker.onnx");
  const auto extractor = new_extractor(dir / "speaker.onnx");
  ASSERT_TRUE(extractor) << extractor.error().text();
  ASSERT_EQ(extractor->dim(), 80);
  const auto embed = [&](const std::vector<float>& samples) {
    auto embedding = extractor->compute(std::span(samples).first(std::min<std::size_t>(samples.size(), 32000)));
    EXPECT_TRUE(embedding) << embedding.error().text();
    scale_to_unit_length(*embedding);
    return *embedding;
  };
  const auto a = embed(speech_over_tone(dir.path(), "the quick brown fox", 220));
  const auto b = embed(speech_over_tone(dir.path(), "seven silver spoons", 220));
  const auto c = embed(speech_over_tone(dir.path(), "the quick brown fox", 3500));
  EXPECT_LT(distance(a, b), 0.1);
  EXPECT_GT(distance(a, c), 0.9);
}

}  // namespace
}  // namespace minutari::audio::diarize2
