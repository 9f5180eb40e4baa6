#include "core/engines/onnx_environment.hpp"

#include "core/engines/sherpa_api.hpp"
#include "core/engines/sherpa_whisper.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/tiny_speaker.hpp"
#include "tests/support/tiny_whisper.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <barrier>
#include <thread>

namespace minutari::engines {
namespace {

TEST(OnnxEnvironment, IsHeldAsSoonAsTheEngineLibraryLoads) {
  auto api = sherpa::api();
  ASSERT_TRUE(api) << api.error().text();
  EXPECT_THAT(onnx::runtime_version(), ::testing::StartsWith("1."));
}

// The runtime's environment races when one engine closes while another opens (without the held environment
// this ends the process: "Only one instance of LoggingManager ..."). Each of 50 rounds starts two threads at
// once, one opening and closing a recogniser, the other a speaker embedding extractor, 20 times each.
TEST(OnnxEnvironment, EnginesOpenedAndClosedTogetherNeverRace) {
  auto api = sherpa::api();
  ASSERT_TRUE(api) << api.error().text();
  test::TempDir folder;
  const auto whisper_files = test::write_tiny_whisper_model(folder / "whisper");
  const auto speaker_model = folder / "speaker.onnx";
  test::write_tiny_speaker_model(speaker_model);
  const sherpa::SherpaOnnxSpeakerEmbeddingExtractorConfig speaker_config{speaker_model.c_str(), 1, 0, "cpu"};
  constexpr int openings = 20;

  for (int round = 0; round < 50; ++round) {
    std::barrier together(2);
    int recognisers_opened = 0;
    int extractors_opened = 0;
    std::thread recognisers([&] {
      together.arrive_and_wait();
      for (int i = 0; i < openings; ++i) {
        if (whisper::create_recognizer(**api, whisper_files, 1)) ++recognisers_opened;
      }
    });
    std::thread extractors([&] {
      together.arrive_and_wait();
      for (int i = 0; i < openings; ++i) {
        const auto* opened = (*api)->create_speaker_embedding_extractor(&speaker_config);
        if (opened == nullptr) continue;
        ++extractors_opened;
        (*api)->destroy_speaker_embedding_extractor(opened);
      }
    });
    recognisers.join();
    extractors.join();
    ASSERT_EQ(recognisers_opened, openings) << "round " << round;
    ASSERT_EQ(extractors_opened, openings) << "round " << round;
  }
}

}  // namespace
}  // namespace minutari::engines
