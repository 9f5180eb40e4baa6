// A meeting recorded on the PulseAudio daemon of the test run (whose default input is a sine), finalised and
// queued through the core interface; the worker runs the real pipeline with a scripted recogniser.
#include "core/audio/output_file.hpp"
#include "core/audio/wav_writer.hpp"
#include "core/interface/transcription.hpp"
#include "core/log.hpp"
#include "core/recording/finalize.hpp"
#include "core/recording/orchestrator.hpp"
#include "core/transcribe/engines.hpp"
#include "core/transcribe/pipeline.hpp"
#include "core/transcribe/state.hpp"
#include "core/transcribe/worker.hpp"
#include "tests/support/audio_signals.hpp"
#include "tests/support/library_home.hpp"
#include "tests/support/model_files.hpp"
#include "tests/support/pulse_fixtures.hpp"
#include "tests/support/scripted_recogniser.hpp"
#include "tests/support/wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace minutari::transcribe {
namespace {

using ::testing::Each;
using ::testing::Field;
using ::testing::SizeIs;

// The other side is one speaker throughout.
class OneSpeaker final : public SpeakerSeparation {
 public:
  Result<std::vector<audio::diarize::SpeakerSegment>> separate(std::vector<float> track) const override {
    return std::vector<audio::diarize::SpeakerSegment>{{0, static_cast<int64_t>(track.size() / 16), 0}};
  }
};

// Local transcription and speaker separation never reach the cloud or the semantic index.
class Unreachable final : public CloudService, public SemanticIndex {
 public:
  Result<std::vector<whisper::Segment>> transcribe_chunk(http::Client&, std::string_view, std::string_view,
                                                         std::span<const float>) const override {
    return fail("cloud transcription was not chosen");
  }
  Result<std::vector<std::optional<uint32_t>>> diarize_llm(std::string_view, std::string_view,
                                                           std::span<const whisper::Segment>) const override {
    return fail("cloud speaker assignment was not chosen");
  }
  Status index_meeting_embeddings(std::string_view) const override { return fail("semantic search is off"); }
};

// Records a meeting the way the application's controller does: two seconds of a tone on the system side
// while the microphone hears the daemon's sine, then conversion and finalisation. Its identifier.
std::string record_meeting() {
  auto& orchestrator = recording::ORCHESTRATOR();
  const auto handle = orchestrator.start();
  EXPECT_TRUE(handle) << handle.error().text();
  if (!handle) return {};
  EXPECT_TRUE(orchestrator.mark_sys_started());
  {
    auto file = audio::OutputFile::create(handle->sys_path);
    EXPECT_TRUE(file) << file.error().text();
    auto writer = audio::WavWriter::begin(std::move(*file), 48000, 2);
    EXPECT_TRUE(writer) << writer.error().text();
    const auto block = test::tone_i16(960, 2, 660, 0.3);  // 20 ms
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(writer->append_i16(block));
    EXPECT_TRUE(writer->finish());
  }
  // The microphone runs as long as the other side spoke: two seconds of 16-bit mono at 48 kHz.
  EXPECT_TRUE(test::wait_until([&] {
    std::error_code error;
    return std::filesystem::file_size(handle->mic_path, error) >= 44 + 2 * 48000 * 2 && !error;
  }));
  EXPECT_TRUE(orchestrator.finish());
  const auto mic = recording::recording_convert_opus_track(handle->mic_path.string());
  const auto sys = recording::recording_convert_opus_track(handle->sys_path.string());
  EXPECT_TRUE(mic && sys);
  if (mic && sys) (void)recording::recording_finalize_meeting(handle->id, *mic, *sys, recording::AfterSaving::nothing);
  return handle->id;
}

TEST(WorkerEndToEnd, RecordedMeetingIsTranscribedByTheWorker) {
  log::init_logging();
  test::LibraryHome library;
  test::place_whisper_variant(0);
  test::ScriptedRecogniser recogniser;
  // Every pass, of either track, hears the same phrase.
  for (int pass = 0; pass < 4; ++pass) {
    recogniser.answers.push_back(std::vector<whisper::Segment>{{"Shall we start?", 200, 1400}});
  }
  const OneSpeaker speakers;
  const Unreachable elsewhere;
  set_jobs({.transcribe = [&](const std::string& id) {
              return run_transcribe(id, Engines{recogniser, speakers, elsewhere, elsewhere});
            },
            .summaries = summarize::services()});

  const auto id = record_meeting();
  ASSERT_FALSE(id.empty());
  ASSERT_EQ(library.meeting(id).status, "done");

  const auto queued = interface::transcribe_meeting(id);
  ASSERT_TRUE(queued.ok) << queued.message;
  ASSERT_TRUE(test::wait_until([&] {
    const auto stage = interface::transcribe_stage();
    return interface::transcribe_current_meeting() == id && (stage == stage_done || stage == stage_failed);
  }));
  EXPECT_EQ(interface::transcribe_last_error(), "");
  EXPECT_EQ(interface::transcribe_stage(), stage_done);
  EXPECT_EQ(interface::transcribe_progress(), 1.0f);
  EXPECT_EQ(interface::transcribe_queue_depth(), 0u);

  // The other side's pass always runs; the microphone's only when its gate kept speech.
  const auto segments = library.database().list_segments(id);
  ASSERT_TRUE(segments) << segments.error().text();
  ASSERT_THAT(recogniser.calls, SizeIs(::testing::AnyOf(1u, 2u)));
  EXPECT_THAT(*segments, SizeIs(recogniser.calls.size()));
  EXPECT_THAT(*segments, Each(Field(&db::SegmentRow::text, "Shall we start?")));
  EXPECT_EQ(segments->back().speaker, "Speaker 1");
  EXPECT_EQ(segments->back().start_ms, 200);
}

}  // namespace
}  // namespace minutari::transcribe
