#include "core/summarize/meeting_summary.hpp"

#include "core/paths.hpp"
#include "core/settings.hpp"
#include "core/summarize/topic_rename.hpp"
#include "tests/support/summary_library.hpp"
#include "tests/support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace minutari::summarize {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::FloatEq;
using ::testing::StartsWith;

const std::string budget_reply = R"({"title": "Budget review", "summary": "The budget was approved.",
  "action_points": [{"text": "Send the minutes", "assignee": "Bob"}, {"text": "Book the room"}]})";

class MeetingSummary : public ::testing::Test {
 protected:
  void SetUp() override {
    library.add_meeting("m", {{"Me", "Shall we approve the budget?"}, {"Speaker 1", "Yes, approved."}});
    ASSERT_TRUE(library.database().set_meeting_app("m", "zoom", "Zoom", ""));
    library.reply(budget_reply);
  }

  fs::path audio(const std::string& name) const { return library.home.audio_dir() / name; }
  // The row's files, in the order microphone, system, window video.
  std::vector<std::string> stored_paths() const {
    const auto row = library.home.meeting("m");
    return {row.mic_path, row.sys_path, row.window_path.value_or("")};
  }
  // The meeting's window video and echo-cancelled microphone track, beside the tracks.
  void add_clean_track_and_video() {
    test::write_file(audio("m.mic.clean.opus"), "clean");
    test::write_file(audio("m.window.mp4"), "video");
    ASSERT_TRUE(library.database().set_meeting_window_path("m", audio("m.window.mp4").string()));
  }
  void refuse_in_store(const std::string& trigger) {
    auto raw = db::sqlite::Connection::open(paths::db_path()->c_str(), SQLITE_OPEN_READWRITE);
    ASSERT_TRUE(raw && raw->execute_batch(trigger));
  }

  test::SummaryLibrary library;
  std::vector<float> progress;
  ProgressCallback record = [this](float fraction) { progress.push_back(fraction); };
};

TEST_F(MeetingSummary, StoresTheSummaryTitleAndActionPointsAndNamesEveryFileAfterTheTopic) {
  add_clean_track_and_video();
  const auto result = summarize_meeting("m", record);
  ASSERT_TRUE(result) << result.error().text();
  EXPECT_EQ(result->source, "local-server-test-model");
  EXPECT_THAT(progress, ElementsAre(FloatEq(0.05F), FloatEq(0.1F), FloatEq(0.185F), FloatEq(0.3125F), FloatEq(0.865F)));

  const auto row = library.home.meeting("m");
  EXPECT_EQ(row.summary, "The budget was approved.");
  EXPECT_EQ(row.summary_source, "local-server-test-model");
  EXPECT_EQ(row.title, "Budget review");
  EXPECT_EQ(row.status, "done");
  const std::string base = paths::recording_basename(test::SummaryLibrary::started_at, "Zoom", "Budget review");
  EXPECT_THAT(stored_paths(),
              ElementsAre(audio(base + ".mic.opus"), audio(base + ".sys.opus"), audio(base + ".window.mp4")));
  for (const auto& name : {".mic.opus", ".sys.opus", ".mic.clean.opus", ".window.mp4"}) {
    EXPECT_TRUE(fs::exists(audio(base + name))) << name;
    EXPECT_FALSE(fs::exists(audio("m" + std::string(name)))) << name;
  }

  const auto points = library.database().list_action_points("m").value();
  ASSERT_EQ(points.size(), 2U);
  EXPECT_EQ(points[0].text, "Send the minutes");
  EXPECT_EQ(points[0].assignee, "Bob");
  EXPECT_EQ(points[1].assignee, std::nullopt);
}

TEST_F(MeetingSummary, AMeetingWithATitleKeepsItAndItsFileNamesAndARerunReplacesTheRest) {
  ASSERT_TRUE(library.database().rename_meeting("m", "Chosen by the user"));
  const auto before = stored_paths();
  ASSERT_TRUE(summarize_meeting("m", record));
  library.reply(R"({"title": "Other", "summary": "Second take.", "action_points": [{"text": "Only this"}]})");
  ASSERT_TRUE(summarize_meeting("m", record));

  const auto row = library.home.meeting("m");
  EXPECT_EQ(row.title, "Chosen by the user");
  EXPECT_EQ(row.summary, "Second take.");
  EXPECT_EQ(stored_paths(), before);
  EXPECT_EQ(library.database().list_action_points("m").value().size(), 1U);
}

TEST_F(MeetingSummary, AReplyWithoutSummaryKeepsTheEarlierOneAndFails) {
  ASSERT_TRUE(summarize_meeting("m", record));
  library.reply("I cannot help with that.");
  const auto again = summarize_meeting("m", record);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text(), "the model's reply held no summary; the earlier summary is kept");
  const auto row = library.home.meeting("m");
  EXPECT_EQ(row.summary, "The budget was approved.");
  EXPECT_EQ(library.database().list_action_points("m").value().size(), 2U);
}

TEST_F(MeetingSummary, AnEmptySummaryIsStoredWhereThereWasNone) {
  library.reply(R"({"title": "", "summary": "", "action_points": [{"text": "Call back"}]})");
  ASSERT_TRUE(summarize_meeting("m", record));
  const auto row = library.home.meeting("m");
  EXPECT_EQ(row.summary, "");
  EXPECT_EQ(row.title, std::nullopt);
  EXPECT_EQ(row.mic_path, audio("m.mic.opus"));
  EXPECT_EQ(library.database().list_action_points("m").value().size(), 1U);
}

TEST_F(MeetingSummary, RefusalsNameTheirCauseAndWriteNothing) {
  library.add_meeting("silent", {});
  EXPECT_EQ(summarize_meeting("silent", record).error().text(), "meeting has no segments to summarize");

  library.server.answer({.status = 500, .body = "overloaded"});
  // The failure names the service the user chose, by its address.
  EXPECT_EQ(summarize_meeting("m", record).error().text(),
            "Local server at " + settings::current().local_server_url + ": HTTP 500 Internal Server Error: overloaded");

  ASSERT_TRUE(settings::update([](settings::Settings& s) { s.local_server_model.clear(); }));
  EXPECT_EQ(summarize_meeting("m", record).error().text(),
            "no model selected for the local server — pick one in Settings");

  ASSERT_TRUE(settings::update([](settings::Settings& s) { s.summary_backend = settings::SummaryBackend::disabled; }));
  EXPECT_EQ(summarize_meeting("m", record).error().text(), "summarization is disabled in settings");
  EXPECT_EQ(library.home.meeting("m").summary, std::nullopt);
}

TEST_F(MeetingSummary, ASystemTrackThatCannotMoveBringsTheMicrophoneTrackBack) {
  fs::remove(audio("m.sys.opus"));
  const auto before = stored_paths();
  const auto renamed = rename_recording_with_topic("m", "Budget review");
  ASSERT_FALSE(renamed);
  EXPECT_EQ(renamed.error().text(), "rename sys failed, reverted mic: No such file or directory");
  EXPECT_TRUE(fs::exists(audio("m.mic.opus")));
  EXPECT_EQ(stored_paths(), before);

  // The summary itself still succeeds, titled, with the files where they were.
  ASSERT_TRUE(summarize_meeting("m", record));
  EXPECT_EQ(library.home.meeting("m").title, "Budget review");
  EXPECT_EQ(stored_paths(), before);
}

TEST_F(MeetingSummary, AStoreThatRefusesTheNewPathsGetsEveryFileBack) {
  add_clean_track_and_video();
  refuse_in_store(
      "CREATE TRIGGER no_moves BEFORE UPDATE OF window_path ON meetings "
      "BEGIN SELECT RAISE(ABORT, 'paths are frozen'); END;");
  const auto before = stored_paths();
  const auto renamed = rename_recording_with_topic("m", "Budget review");
  ASSERT_FALSE(renamed);
  EXPECT_THAT(renamed.error().text(), ::testing::HasSubstr("paths are frozen"));
  EXPECT_EQ(stored_paths(), before);
  for (const auto& name : {"m.mic.opus", "m.sys.opus", "m.mic.clean.opus", "m.window.mp4"}) {
    EXPECT_TRUE(fs::exists(audio(name))) << name;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(library.home.audio_dir()), fs::directory_iterator()), 4);
}

TEST_F(MeetingSummary, AnActionPointTheStoreRefusesStopsTheJobAfterThoseBefore) {
  library.reply(R"({"title": "T", "summary": "S", "action_points": [{"text": "one"}, {"text": "two"},
    {"text": "three"}, {"text": "four"}, {"text": "five"}]})");
  refuse_in_store(
      "CREATE TRIGGER no_third BEFORE INSERT ON action_points WHEN NEW.text = 'three' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  const auto result = summarize_meeting("m", record);
  ASSERT_FALSE(result);
  EXPECT_THAT(result.error().text(), StartsWith("insert action point: "));
  EXPECT_EQ(library.database().list_action_points("m").value().size(), 2U);
  EXPECT_EQ(library.home.meeting("m").summary, "S");
}

}  // namespace
}  // namespace minutari::summarize
