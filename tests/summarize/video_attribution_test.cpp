#include "core/log.hpp"
#include "core/summarize/placeholder.hpp"
#include "core/summarize/video_names.hpp"

#include "tests/support/store_fixture.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace minutari::summarize::video_names {
namespace {

using test::error_text;
using test::ok;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(PlaceholderLabel, OnlySpeakerAndDigits) {
  EXPECT_TRUE(is_placeholder_label("Speaker 1"));
  EXPECT_TRUE(is_placeholder_label("Speaker 0042"));
  for (std::string_view named : {"Speaker", "Speaker ", "speaker 1", "Speaker  1", "Speaker 1a", "Speaker ١", "Me",
                                 "Speaker 1 ", "Alice"}) {
    EXPECT_FALSE(is_placeholder_label(named)) << named;
  }
}

// Three labels along the top of every frame, 250 per-mille apart.
constexpr int32_t alice_x = 250, bob_x = 500, carol_x = 750;

std::string frame_json(double t, int32_t highlight_x) {
  return fmt::format(R"({{"t": {}, "active_cx": {}, "active_cy": 100, "accent_pm": 12, "tiles": [
      {{"name": "Alice Smith", "cx": {}, "cy": 100}}, {{"name": "Bob Jones", "cx": {}, "cy": 100}},
      {{"name": "Carol Diaz", "cx": {}, "cy": 100}}]}})",
                     t, highlight_x, alice_x, bob_x, carol_x);
}

// Frames at 1, 1.5, 2, ... seconds from `start`, one per highlight position.
std::vector<std::string> frames_from(double start, std::initializer_list<int32_t> highlights) {
  std::vector<std::string> frames;
  for (int32_t x : highlights) frames.push_back(frame_json(start + 1 + 0.5 * static_cast<double>(frames.size()), x));
  return frames;
}

std::string samples_json(const std::vector<std::vector<std::string>>& groups) {
  std::vector<std::string> all;
  for (const auto& group : groups) all.insert(all.end(), group.begin(), group.end());
  return "[" + fmt::format("{}", fmt::join(all, ",")) + "]";
}

class VideoAttribution : public test::StoreFixture {
 protected:
  VideoAttribution() {
    add_meeting("m1");
    ok(db_.replace_meeting_participants("m1", std::vector<db::Participant>{{"Earlier Guest", 3}}));
  }

  // One segment of ten seconds per label, in this order from 0 s.
  void speakers(std::initializer_list<std::optional<std::string>> labels) {
    int64_t start = 0;
    for (const auto& label : labels) {
      ok(db_.insert_segment("m1", start, start + 10'000, label, "words"));
      start += 10'000;
    }
  }

  std::vector<std::string> labels() {
    std::vector<std::string> found;
    for (const auto& segment : ok(db_.list_segments("m1"))) found.push_back(segment.speaker.value_or("-"));
    return found;
  }

  std::vector<std::string> participants() {
    return ok(raw().query("SELECT name || ':' || seen FROM meeting_participants WHERE meeting_id = 'm1' "
                          "ORDER BY seen DESC, name",
                          db::sqlite::first_column<std::string>));
  }

  Result<unsigned> run(const std::string& json) { return attribute_speakers_from_video(&db_, "m1", json); }
};

// Speaker 1 is Alice at 0.8, Speaker 2 Bob at only 0.75, the user's own voice Carol, Speaker 3 Carol.
const std::string meeting_frames = samples_json({
    frames_from(0, {alice_x, alice_x, bob_x, alice_x, alice_x}),
    frames_from(10, {bob_x, bob_x, alice_x, bob_x}),
    frames_from(20, {carol_x, carol_x, carol_x}),
    frames_from(30, {carol_x, carol_x, carol_x}),
});

TEST_F(VideoAttribution, ReplacesParticipantsAndNamesClearPlaceholders) {
  speakers({"Speaker 1", "Speaker 2", "Me", "Speaker 3"});
  EXPECT_EQ(ok(run(meeting_frames)), 2u);
  EXPECT_THAT(labels(), ElementsAre("Alice Smith", "Speaker 2", "Me", "Carol Diaz"));
  EXPECT_THAT(participants(), ElementsAre("Alice Smith:15", "Bob Jones:15", "Carol Diaz:15"));

  // What was named is no placeholder any more.
  EXPECT_EQ(ok(run(meeting_frames)), 0u);
  EXPECT_THAT(labels(), ElementsAre("Alice Smith", "Speaker 2", "Me", "Carol Diaz"));
}

TEST_F(VideoAttribution, OneNameForTwoPlaceholdersNamesNeither) {
  speakers({"Speaker 1", "Speaker 2", "Alice"});
  const auto json = samples_json({frames_from(0, {alice_x, alice_x, alice_x, alice_x}),
                                  frames_from(10, {alice_x, alice_x, alice_x, alice_x}),
                                  frames_from(20, {bob_x, bob_x, bob_x})});
  EXPECT_EQ(ok(run(json)), 0u);
  EXPECT_THAT(labels(), ElementsAre("Speaker 1", "Speaker 2", "Alice"));
  EXPECT_THAT(participants(), ElementsAre("Alice Smith:11", "Bob Jones:11", "Carol Diaz:11"));
}

TEST_F(VideoAttribution, MeetingWithoutSegmentsIsLeftAlone) {
  EXPECT_EQ(ok(run(meeting_frames)), 0u);
  EXPECT_THAT(participants(), ElementsAre("Earlier Guest:3"));
}

TEST_F(VideoAttribution, SegmentsWithoutSpeakersClearTheParticipants) {
  speakers({std::nullopt, std::nullopt});
  EXPECT_EQ(ok(run(meeting_frames)), 0u);
  EXPECT_THAT(participants(), ElementsAre());
}

TEST_F(VideoAttribution, MalformedSamplesChangeNothing) {
  speakers({"Speaker 1", "Speaker 2", "Me", "Speaker 3"});
  const std::string cases[] = {
      R"([{"tiles": []}])",
      R"([{"t": 1, "tiles": [{"name": "Alice Smith", "cy": 100}]}])",
      R"([{"t": 1, "active_cx": 3.5}])",
      R"([{"t": 1, "active_cx": 2147483648}])",
      R"([{"t": 1, "t": 2}])",
      R"({"t": 1})",
      R"([{"t": 1, "tiles": {}}])",
      "[{\"t\": 1, \"tiles\": [{\"name\": \"Alice \xC3\x28\", \"cx\": 1}]}]",
      meeting_frames.substr(0, meeting_frames.size() - 1),
  };
  for (const auto& json : cases) {
    EXPECT_THAT(error_text(run(json)), StartsWith("parse video frame samples: ")) << json;
  }
  EXPECT_THAT(labels(), ElementsAre("Speaker 1", "Speaker 2", "Me", "Speaker 3"));
  EXPECT_THAT(participants(), ElementsAre("Earlier Guest:3"));
}

TEST_F(VideoAttribution, AFailedRenameIsLoggedAndTheOthersGoOn) {
  speakers({"Speaker 1", "Speaker 2", "Me", "Speaker 3"});
  ok(raw().execute_batch("CREATE TRIGGER refuse_alice BEFORE UPDATE OF speaker ON segments "
                         "WHEN new.speaker = 'Alice Smith' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  log::init_logging();
  ::testing::internal::CaptureStdout();
  const auto renamed = run(meeting_frames);
  const std::string logged = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(ok(renamed), 1u);
  EXPECT_THAT(labels(), ElementsAre("Speaker 1", "Speaker 2", "Me", "Carol Diaz"));
  EXPECT_THAT(logged, HasSubstr("video rename Speaker 1 → \"Alice Smith\" failed: rename speaker: refused"));
  EXPECT_THAT(logged, HasSubstr("video-named Speaker 3 → \"Carol Diaz\" (1.00)"));
  EXPECT_THAT(logged, HasSubstr("video attribution: meeting=m1 roster=[\"Alice Smith\"×15, \"Bob Jones\"×15, "
                                "\"Carol Diaz\"×15] attributions=4"));
}

TEST_F(VideoAttribution, ParticipantsThatCannotBeStoredDoNotStopTheRenames) {
  speakers({"Speaker 1", "Speaker 2", "Me", "Speaker 3"});
  ok(raw().execute_batch("CREATE TRIGGER refuse_participants BEFORE INSERT ON meeting_participants "
                         "BEGIN SELECT RAISE(ABORT, 'full'); END"));
  EXPECT_EQ(ok(run(meeting_frames)), 2u);
  EXPECT_THAT(labels(), ElementsAre("Alice Smith", "Speaker 2", "Me", "Carol Diaz"));
  EXPECT_THAT(participants(), ElementsAre("Earlier Guest:3"));  // the replacement was rolled back whole
}

TEST(VideoAttributionWithoutStore, ReadsTheSamplesFirst) {
  EXPECT_EQ(error_text(attribute_speakers_from_video(nullptr, "m1", meeting_frames)), "db unavailable");
  EXPECT_THAT(error_text(attribute_speakers_from_video(nullptr, "m1", "{}")),
              StartsWith("parse video frame samples: "));
}

}  // namespace
}  // namespace minutari::summarize::video_names
