#include "core/transcribe/pipeline.hpp"

#include "core/api_keys.hpp"
#include "core/audio/decode.hpp"
#include "core/audio/opus_writer.hpp"
#include "core/db/db.hpp"
#include "core/log.hpp"
#include "core/paths.hpp"
#include "core/settings.hpp"
#include "core/transcribe/engines.hpp"
#include "core/transcribe/state.hpp"
#include "tests/support/echo_meeting.hpp"
#include "tests/support/kept_settings.hpp"
#include "tests/support/model_files.hpp"
#include "tests/support/process_library.hpp"
#include "tests/support/scripted_recogniser.hpp"
#include "tests/support/speech_fixture.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/transcription_state.hpp"
#include "tests/support/wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <deque>
#include <future>
#include <mutex>
#include <stdexcept>
#include <tuple>

namespace minutari::transcribe {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using audio::diarize::SpeakerSegment;
using whisper::Segment;

constexpr std::size_t second = 16000;

class ScriptedSeparation final : public SpeakerSeparation {
 public:
  std::vector<SpeakerSegment> turns;
  bool crash = false;
  // When set, the run waits for it (at most 30 s, so a job that wrongly waits for the run still ends) before
  // answering.
  std::shared_future<void> hold;
  mutable std::atomic<int> finished{0};

  Result<std::vector<SpeakerSegment>> separate(std::vector<float>) const override {
    if (hold.valid()) hold.wait_for(std::chrono::seconds(30));
    struct Done {
      std::atomic<int>& finished;
      ~Done() { ++finished; }
    } done{finished};
    if (crash) throw std::runtime_error("out of memory in the embedding model");
    return turns;
  }
};

class ScriptedCloud final : public CloudService {
 public:
  mutable std::deque<Result<std::vector<Segment>>> chunks;
  mutable std::vector<std::size_t> chunk_sizes;
  Result<std::vector<std::optional<uint32_t>>> labels = std::vector<std::optional<uint32_t>>{};
  mutable std::vector<uint8_t> stage_when_labelling;

  Result<std::vector<Segment>> transcribe_chunk(http::Client&, std::string_view api_key, std::string_view,
                                                std::span<const float> samples) const override {
    if (api_key != "sk-test") return fail("wrong key");
    chunk_sizes.push_back(samples.size());
    if (chunks.empty()) return fail("script ran out");
    auto answer = std::move(chunks.front());
    chunks.pop_front();
    return answer;
  }
  Result<std::vector<std::optional<uint32_t>>> diarize_llm(std::string_view, std::string_view,
                                                           std::span<const Segment>) const override {
    stage_when_labelling.push_back(stage());
    return labels;
  }
};

class ScriptedIndex final : public SemanticIndex {
 public:
  Status answer;
  mutable std::vector<std::string> indexed;
  Status index_meeting_embeddings(std::string_view meeting_id) const override {
    indexed.emplace_back(meeting_id);
    return answer;
  }
};

struct Row {
  std::string speaker;
  std::string text;
  int64_t start_ms;
  int64_t end_ms;
};

class Pipeline : public ::testing::Test {
 protected:
  void SetUp() override {
    log::init_logging();
    set_state_listener([this](uint8_t stage, float progress) {
      std::lock_guard lock(mutex);
      states.emplace_back(stage, progress);
    });
  }
  void TearDown() override {
    set_state_listener({});
    settings::set_api_key("openai", "");
  }

  // Runs the job with the scripted engines and keeps what it logged.
  Status run(const std::string& id) {
    ::testing::internal::CaptureStdout();
    auto job = run_transcribe(id, Engines{recogniser, separation, cloud, index});
    logged = ::testing::internal::GetCapturedStdout();
    return job;
  }

  // A meeting of 20 s: I speak from 8 s on; the other side speaks at 1 s and at 12 s.
  void add_meeting(const std::string& id, const std::vector<float>& mic, const std::vector<float>& other_side) {
    const fs::path mic_track = tracks / (id + ".mic.opus");
    const fs::path sys_track = tracks / (id + ".sys.opus");
    ASSERT_TRUE(audio::mono16k_f32_to_opus(mic, mic_track));
    ASSERT_TRUE(audio::mono16k_f32_to_opus(other_side, sys_track));
    ASSERT_TRUE(library.add_meeting(id, 1767258000, mic_track.string(), sys_track.string()));
  }
  void add_spoken_meeting(const std::string& id) {
    std::vector<float> mic(20 * second, 0.0f), other_side(20 * second, 0.0f);
    test::place(mic, test::synthesized_speech(tracks.path(), "I will send the figures tomorrow", "en-gb+f3"),
                8 * second);
    test::place(other_side, test::synthesized_speech(tracks.path(), "Welcome everyone to the weekly call"), second);
    test::place(other_side, test::synthesized_speech(tracks.path(), "Thanks for joining us today"), 12 * second);
    add_meeting(id, mic, other_side);
  }

  std::vector<Row> transcript(const std::string& id) {
    auto rows = library.database().list_segments(id);
    if (!rows) throw std::runtime_error(rows.error().text());
    std::vector<Row> result;
    for (const auto& row : *rows) result.push_back({row.speaker.value_or(""), row.text, row.start_ms, row.end_ms});
    return result;
  }

  std::vector<uint8_t> stage_changes() {
    std::lock_guard lock(mutex);
    std::vector<uint8_t> stages;
    for (const auto& [stage, progress] : states) {
      if (stages.empty() || stages.back() != stage) stages.push_back(stage);
    }
    return stages;
  }
  std::vector<float> progress_values() {
    std::lock_guard lock(mutex);
    std::vector<float> values;
    for (const auto& [stage, progress] : states) values.push_back(progress);
    return values;
  }

  test::ProcessLibrary library;
  test::KeptSettings kept_settings;
  test::FreshTranscriptionStateAfter fresh_state;
  test::TempDir tracks;
  test::ScriptedRecogniser recogniser;
  ScriptedSeparation separation;
  ScriptedCloud cloud;
  ScriptedIndex index;
  std::mutex mutex;
  std::vector<std::pair<uint8_t, float>> states;
  std::string logged;
};

TEST_F(Pipeline, LocalJobRemapsMyTimesLabelsSpeakersAndFollowsTheStageSchedule) {
  test::place_whisper_variant(0);
  ASSERT_TRUE(settings::set_semantic_search_enabled(true));
  add_spoken_meeting("m1");
  recogniser.answers = {
      std::vector<Segment>{{"I will send the figures tomorrow.", 100, 1900}},
      std::vector<Segment>{{"Welcome everyone to the weekly call.", 1000, 3000},
                           {"Thanks for joining us today.", 12000, 14000},
                           {"Anyone else?", 17500, 18500}}};
  separation.turns = {{0, 6000, 0}, {10000, 16000, 1}};

  ASSERT_TRUE(run("m1"));

  // Only my speech was recognised, then the whole other side, both with the variant in the settings.
  ASSERT_EQ(recogniser.calls.size(), 2u);
  EXPECT_LT(recogniser.calls[0].sample_count, 6 * second);
  EXPECT_GE(recogniser.calls[1].sample_count, 19 * second);

  const auto rows = transcript("m1");
  ASSERT_EQ(rows.size(), 4u);
  const auto mine = std::find_if(rows.begin(), rows.end(), [](const Row& row) { return row.speaker == "Me"; });
  ASSERT_NE(mine, rows.end());
  // 100 ms into the compacted speech is 100 ms into my first cluster, which starts at my phrase (8 s) less
  // its padding.
  EXPECT_GT(mine->start_ms, 7500);
  EXPECT_LT(mine->start_ms, 8300);
  EXPECT_EQ(mine->end_ms - mine->start_ms, 1800);
  std::vector<std::tuple<std::string, std::string, int64_t>> others;
  for (const auto& row : rows) {
    if (row.speaker != "Me") others.emplace_back(row.speaker, row.text, row.start_ms);
  }
  EXPECT_THAT(others, ElementsAre(std::tuple("Speaker 1", "Welcome everyone to the weekly call.", 1000),
                                  std::tuple("Speaker 2", "Thanks for joining us today.", 12000),
                                  std::tuple("Other", "Anyone else?", 17500)));

  EXPECT_THAT(stage_changes(), ElementsAre(stage_preparing, stage_decoding, stage_recognising_mic,
                                           stage_recognising_other, stage_labelling_speakers, stage_writing));
  const auto values = progress_values();
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  // The model check reports its own fractions below 0.05; the steps after it mark fixed points.
  std::vector<float> marks;
  for (float value : values) {
    if ((value == 0.0f || value >= 0.05f) && (marks.empty() || marks.back() != value)) marks.push_back(value);
  }
  EXPECT_THAT(marks, ElementsAre(0.0f, 0.05f, 0.07f, 0.09f, 0.1f, 0.55f, 1.0f));

  EXPECT_THAT(index.indexed, ElementsAre("m1"));
  const auto& lines = logged;
  for (const char* line : {"⏱ ensure model: ", "⏱ decode mic+sys: ", "s (mic 20s + sys 20s of audio)",
                           "⏱ whisper mic: ", "⏱ whisper sys: ", "⏱ diarize sys: ", "s (overlapped with whisper)",
                           "⏱ write db: ", "s (1 mic + 3 sys segments for m1)", "⏱ semantic index: ",
                           "⏱ TOTAL transcribe job for m1: "}) {
    EXPECT_THAT(lines, HasSubstr(line));
  }
}

// The cleaned track is written while recognition runs; the job still ends only once it is complete.
TEST_F(Pipeline, TheCleanedMicrophoneTrackIsCompleteWhenTheJobEnds) {
  test::place_whisper_variant(0);
  const auto meeting = test::make_echo_meeting(tracks.path(), 1);
  add_meeting("m1", meeting.microphone, meeting.system);
  recogniser.answers = {std::vector<Segment>{}, std::vector<Segment>{}};

  ASSERT_TRUE(run("m1"));

  const auto cleaned = audio::opus_to_whisper_pcm(tracks / "m1.mic.clean.opus");
  ASSERT_TRUE(cleaned) << cleaned.error().text();
  EXPECT_NEAR(static_cast<double>(cleaned->size()), static_cast<double>(meeting.microphone.size()), 200.0);
  EXPECT_THAT(logged, HasSubstr("cleaned mic saved → " + (tracks / "m1.mic.clean.opus").string()));
}

TEST_F(Pipeline, CloudJobSkipsTheModelCheckSendsOnlySpeechAndTakesTheServiceLabels) {
  ASSERT_TRUE(settings::update([](settings::Settings& s) {
    s.transcription_backend = settings::TranscriptionBackend::openai;
    s.diarization_backend = settings::DiarizationBackend::openai;
  }));
  settings::set_api_key("openai", "sk-test");
  add_spoken_meeting("m2");
  cloud.chunks = {std::vector<Segment>{{"I will send the figures tomorrow.", 100, 1900}},
                  std::vector<Segment>{{"Welcome everyone.", 1000, 3000}, {"Thanks for joining.", 12000, 14000}}};
  cloud.labels = std::vector<std::optional<uint32_t>>{1, std::nullopt};

  ASSERT_TRUE(run("m2"));

  // No Whisper file was needed or fetched, and the recogniser on this machine was never asked.
  EXPECT_TRUE(recogniser.calls.empty());
  EXPECT_THAT(stage_changes(), ElementsAre(stage_preparing, stage_decoding, stage_recognising_mic,
                                           stage_recognising_other, stage_labelling_speakers, stage_writing));
  ASSERT_EQ(cloud.chunk_sizes.size(), 2u);
  EXPECT_LT(cloud.chunk_sizes[0], 6 * second);
  EXPECT_THAT(cloud.stage_when_labelling, ElementsAre(stage_labelling_speakers));
  const auto rows = transcript("m2");
  ASSERT_EQ(rows.size(), 3u);
  std::vector<std::pair<std::string, std::string>> labelled;
  for (const auto& row : rows) labelled.emplace_back(row.speaker, row.text);
  EXPECT_THAT(labelled, ::testing::UnorderedElementsAre(std::pair("Me", "I will send the figures tomorrow."),
                                                        std::pair("Speaker 2", "Welcome everyone."),
                                                        std::pair("Other", "Thanks for joining.")));
  for (const auto& row : rows) {
    if (row.speaker == "Me") {
      EXPECT_GT(row.start_ms, 7500);
    }
  }
}

TEST_F(Pipeline, ACrashingSeparationLabelsTheWholeOtherSideOtherAndAFailedIndexOnlyWarns) {
  test::place_whisper_variant(0);
  ASSERT_TRUE(settings::set_semantic_search_enabled(true));
  add_spoken_meeting("m3");
  recogniser.answers = {std::vector<Segment>{{"Mine.", 100, 900}},
                        std::vector<Segment>{{"First.", 1000, 3000}, {"Second.", 12000, 14000}}};
  separation.crash = true;
  index.answer = fail("embedding model not on disk");

  ASSERT_TRUE(run("m3"));

  std::vector<std::string> speakers;
  for (const auto& row : transcript("m3")) speakers.push_back(row.speaker);
  EXPECT_THAT(speakers, ::testing::UnorderedElementsAre("Me", "Other", "Other"));
  const auto& lines = logged;
  EXPECT_THAT(lines, HasSubstr("diarize sys failed: speaker separation crashed, falling back to single Other label"));
  EXPECT_THAT(lines, HasSubstr("semantic index skipped for m3: embedding model not on disk"));
}

TEST_F(Pipeline, AFailedWriteKeepsTheOldTranscript) {
  test::place_whisper_variant(0);
  add_spoken_meeting("m4");
  recogniser.answers = {std::vector<Segment>{{"Old mine.", 100, 900}},
                        std::vector<Segment>{{"Old theirs.", 1000, 3000}}};
  ASSERT_TRUE(run("m4"));
  const auto before = transcript("m4");
  ASSERT_EQ(before.size(), 2u);

  // The database itself refuses one of the new rows, half-way through the write; the library is the
  // process's, so the refusal ends with this run.
  const auto change_schema = [](const char* statement) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(paths::db_path()->c_str(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, statement, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  };
  change_schema(
      "CREATE TRIGGER refuse BEFORE INSERT ON segments WHEN NEW.text = 'Refused.' "
      "BEGIN SELECT RAISE(ABORT, 'disk refused the row'); END");
  recogniser.answers = {std::vector<Segment>{{"New mine.", 100, 900}},
                        std::vector<Segment>{{"New theirs.", 1000, 3000}, {"Refused.", 12000, 14000}}};

  const auto rerun = run("m4");
  change_schema("DROP TRIGGER refuse");
  ASSERT_FALSE(rerun);
  EXPECT_THAT(rerun.error().text(), HasSubstr("disk refused the row"));
  const auto after = transcript("m4");
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].text, before[i].text);
}

TEST_F(Pipeline, AFailedJobReportsWithoutWaitingForTheSeparation) {
  test::place_whisper_variant(0);
  add_spoken_meeting("m5");
  std::promise<void> release;
  separation.hold = release.get_future().share();
  recogniser.answers = {fail("whisper full: decoding failed")};

  const auto job = run("m5");

  ASSERT_FALSE(job);
  EXPECT_EQ(job.error().text(), "whisper full: decoding failed");
  EXPECT_EQ(separation.finished, 0);
  release.set_value();
  EXPECT_TRUE(test::wait_until([&] { return separation.finished == 1; }));
}

TEST_F(Pipeline, BadInput) {
  EXPECT_EQ(run("nope").error().text(), "meeting not found: nope");

  const fs::path missing = tracks / "gone.mic.opus";
  ASSERT_TRUE(library.add_meeting("m6", 1767258000, missing.string(), (tracks / "gone.sys.opus").string()));
  settings::set_api_key("openai", "sk-test");
  ASSERT_TRUE(settings::update(
      [](settings::Settings& s) { s.transcription_backend = settings::TranscriptionBackend::openai; }));
  EXPECT_EQ(run("m6").error().text(),
            "decode " + missing.string() + ": open " + missing.string() + ": No such file or directory");
}

TEST_F(Pipeline, SilenceGivesAnEmptyTranscript) {
  test::place_whisper_variant(0);
  add_meeting("m7", std::vector<float>(10 * second, 0.0f), std::vector<float>(10 * second, 0.0f));
  recogniser.answers = {std::vector<Segment>{}};

  ASSERT_TRUE(run("m7"));

  // The microphone had no speech to send; the other side was heard and said nothing.
  ASSERT_EQ(recogniser.calls.size(), 1u);
  EXPECT_GE(recogniser.calls[0].sample_count, 9 * second);
  EXPECT_THAT(transcript("m7"), IsEmpty());
  EXPECT_THAT(logged, HasSubstr("(0 mic + 0 sys segments for m7)"));
}

}  // namespace
}  // namespace minutari::transcribe
