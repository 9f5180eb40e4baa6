#include "core/engines/whisper_loop.hpp"

#include "core/engines/sherpa_api.hpp"
#include "core/engines/sherpa_whisper.hpp"
#include "tests/support/speech_fixture.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/tiny_whisper.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Our decoding loop reads what sherpa-onnx's recognizer reads, token by token, on the same model and audio.
namespace minutari::engines::whisper {
namespace {

using ::testing::ElementsAre;
using ::testing::SizeIs;

// What sherpa-onnx's recognizer reads from one window, and its language code in `language`.
DecodedWindow engine_reading(const ModelFiles& files, std::span<const float> samples,
                             std::string* language = nullptr) {
  const sherpa::Api& api = **sherpa::api();
  auto recognizer = create_recognizer(api, files, 2);
  if (!recognizer) throw std::runtime_error(recognizer.error().text());
  const auto* stream = api.create_offline_stream(recognizer->get());
  api.accept_waveform_offline(stream, 16000, samples.data(), static_cast<int32_t>(samples.size()));
  api.decode_offline_stream(recognizer->get(), stream);
  const auto* result = api.get_offline_stream_result(stream);
  DecodedWindow reading;
  for (int32_t i = 0; i < result->count; ++i) reading.pieces.emplace_back(result->tokens_arr[i]);
  for (int32_t i = 0; i < result->segment_count; ++i) {
    reading.segments.push_back(
        {result->segment_texts_arr[i], result->segment_timestamps[i], result->segment_durations[i]});
  }
  if (language != nullptr) *language = result->lang ? result->lang : "";
  api.destroy_offline_recognizer_result(result);
  api.destroy_offline_stream(stream);
  return reading;
}

void expect_same_reading(const DecodedWindow& ours, const DecodedWindow& engine) {
  EXPECT_EQ(ours.pieces, engine.pieces);
  ASSERT_EQ(ours.segments.size(), engine.segments.size());
  for (std::size_t i = 0; i < ours.segments.size(); ++i) {
    EXPECT_EQ(ours.segments[i].text, engine.segments[i].text) << "segment " << i;
    EXPECT_EQ(ours.segments[i].start, engine.segments[i].start) << "segment " << i;
    EXPECT_EQ(ours.segments[i].duration, engine.segments[i].duration) << "segment " << i;
  }
}

std::vector<float> tone(std::size_t samples) {
  std::vector<float> wave(samples);
  for (std::size_t i = 0; i < samples; ++i) wave[i] = 0.3f * std::sin(static_cast<float>(i) * 0.07f);
  return wave;
}

// The timed segments of the scripted model, whole and with the last left open by the end of text; read by a
// decoder that follows its tokens and by one that knows its place only from the self-attention cache each step
// hands the next.
TEST(WhisperLoop, ReadsTheScriptedSegmentsAsTheEngineDoes) {
  for (const auto decoder : {test::TinyDecoder::by_token, test::TinyDecoder::by_cache}) {
    for (bool open_end : {false, true}) {
      SCOPED_TRACE(::testing::Message() << (decoder == test::TinyDecoder::by_cache ? "by cache" : "by token")
                                        << (open_end ? ", open end" : ""));
      test::TempDir folder;
      const auto files = test::write_tiny_whisper_model(folder / "model", open_end, decoder);
      auto loop = DecodingLoop::open(files, {2, 2});
      ASSERT_TRUE(loop) << loop.error().text();
      const auto samples = tone(3 * 16000);
      auto ours = loop->decode(samples);
      ASSERT_TRUE(ours) << ours.error().text();
      EXPECT_THAT(ours->pieces, ElementsAre("Hello", " world.", " Second", " part."));
      ASSERT_THAT(ours->segments, SizeIs(2));
      EXPECT_EQ(ours->segments[1].duration, open_end ? 0.0f : 1.0f);
      expect_same_reading(*ours, engine_reading(files, samples));
    }
  }
}

// Words read off the features: speech, a window's edges, a short and a full window, a silent one.
TEST(WhisperLoop, ComputesTheEnginesFeatures) {
  test::TempDir folder;
  const auto files = test::write_mel_whisper_model(folder / "model");
  auto loop = DecodingLoop::open(files, {2, 2});
  ASSERT_TRUE(loop) << loop.error().text();
  auto speech = test::synthesized_speech(folder.path(), "the quarterly numbers look better than expected");
  std::vector<float> long_speech;
  while (long_speech.size() < 29 * 16000) long_speech.insert(long_speech.end(), speech.begin(), speech.end());
  long_speech.resize(29 * 16000);
  const std::vector<std::vector<float>> windows = {speech, long_speech, tone(3 * 16000 + 37),
                                                   std::vector<float>(4 * 16000, 0.0f)};
  for (std::size_t i = 0; i < windows.size(); ++i) {
    SCOPED_TRACE("window " + std::to_string(i));
    auto ours = loop->decode(windows[i]);
    ASSERT_TRUE(ours) << ours.error().text();
    EXPECT_FALSE(ours->pieces.empty());
    expect_same_reading(*ours, engine_reading(files, windows[i]));
  }
}

// A multilingual model's language is the likeliest after the start of the transcript alone.
TEST(WhisperLoop, DetectsTheEnginesLanguage) {
  test::TempDir folder;
  const auto files = test::write_mel_whisper_model(folder / "model", true);
  auto loop = DecodingLoop::open(files, {2, 2});
  ASSERT_TRUE(loop) << loop.error().text();
  for (const auto& samples : {test::synthesized_speech(folder.path(), "we should ship the release before the holidays"),
                              tone(5 * 16000)}) {
    auto ours = loop->decode(samples);
    ASSERT_TRUE(ours) << ours.error().text();
    std::string language;
    const auto engine = engine_reading(files, samples, &language);
    ASSERT_GE(ours->language, 0);
    EXPECT_EQ(language, (ours->language < 10 ? "l0" : "l") + std::to_string(ours->language));
    expect_same_reading(*ours, engine);
  }
}

TEST(WhisperLoop, NamesWhatItCannotOpen) {
  test::TempDir folder;
  auto files = test::write_tiny_whisper_model(folder / "model");
  files.decoder = folder / "absent.onnx";
  auto loop = DecodingLoop::open(files, {1, 1});
  ASSERT_FALSE(loop);
  EXPECT_THAT(loop.error().text(), ::testing::HasSubstr("open the decoder"));

  // A decoder exported with other names is refused when opened, before any window is decoded.
  const auto renamed = test::write_tiny_whisper_model(folder / "renamed", false, test::TinyDecoder::renamed_offset);
  auto unread = DecodingLoop::open(renamed, {1, 1});
  ASSERT_FALSE(unread);
  EXPECT_EQ(unread.error().text(), "open the decoder: the decoder has no input named offset");
}

}  // namespace
}  // namespace minutari::engines::whisper
