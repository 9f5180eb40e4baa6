#include "core/db/db.hpp"

#include "tests/support/store_fixture.hpp"
#include "tests/support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace minutari::test {
namespace {

using db::Db;
using db::MeetingRow;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace sqlite = db::sqlite;

// The range of start times that leaves none out.
constexpr int64_t lowest = std::numeric_limits<int64_t>::min(), highest = std::numeric_limits<int64_t>::max();

class Meetings : public ::testing::Test {
 protected:
  Meetings() : db_(open()) {}

  Db open() {
    auto db = Db::open(file());
    if (!db) throw std::runtime_error(db.error().text());
    return std::move(*db);
  }
  std::filesystem::path file() const { return dir_ / "db.sqlite"; }

  sqlite::Connection raw() {
    auto connection = sqlite::Connection::open(file().c_str(), SQLITE_OPEN_READWRITE);
    if (!connection) throw std::runtime_error(connection.error().text());
    return std::move(*connection);
  }

  MeetingRow get(std::string_view id) {
    auto row = db_.get_meeting(id);
    EXPECT_TRUE(row) << row.error().text();
    EXPECT_TRUE(row && *row) << "no meeting " << id;
    return row && *row ? **row : MeetingRow{};
  }

  void add_done(const std::string& id, int64_t started_at, std::optional<std::string> title,
                std::optional<std::string> summary, std::vector<std::string> speakers = {},
                std::string status = "done") {
    MeetingRow row;
    row.id = id;
    row.started_at = started_at;
    row.mic_path = "/a/" + id + ".mic.opus";
    row.sys_path = "/a/" + id + ".sys.opus";
    row.status = status;
    row.title = std::move(title);
    row.summary = std::move(summary);
    ASSERT_TRUE(db_.insert_full_meeting(row));
    auto c = raw();
    for (const auto& speaker : speakers) {
      ASSERT_TRUE(c.execute("INSERT INTO segments (meeting_id, start_ms, end_ms, speaker, text) "
                            "VALUES (?1, 0, 1, NULLIF(?2, '<null>'), 'words')",
                            id, speaker));
    }
  }

  TempDir dir_;
  Db db_;
};

TEST_F(Meetings, RecordingLifecycleWritesEachColumn) {
  ASSERT_TRUE(db_.insert_meeting("m1", 1700000000, "/a/m1.mic.wav", "/a/m1.sys.wav", "preparing"));
  MeetingRow expected{.id = "m1",
                      .started_at = 1700000000,
                      .ended_at = std::nullopt,
                      .app_bundle_id = std::nullopt,
                      .app_name = std::nullopt,
                      .title = std::nullopt,
                      .mic_path = "/a/m1.mic.wav",
                      .sys_path = "/a/m1.sys.wav",
                      .status = "preparing",
                      .summary = std::nullopt,
                      .summary_source = std::nullopt,
                      .error = std::nullopt,
                      .folder_id = std::nullopt,
                      .window_path = std::nullopt,
                      .window_title = std::nullopt};
  EXPECT_EQ(get("m1"), expected);

  ASSERT_TRUE(db_.set_meeting_app("m1", "", "Zoom", ""));
  expected.app_bundle_id = "";  // stored as given
  expected.app_name = "Zoom";   // an empty window title stays NULL
  EXPECT_EQ(get("m1"), expected);
  ASSERT_TRUE(db_.set_meeting_app("m1", "us.zoom.xos", "Zoom", "Zoom Meeting"));
  expected.app_bundle_id = "us.zoom.xos";
  expected.window_title = "Zoom Meeting";

  ASSERT_TRUE(db_.update_meeting_status("m1", "recording"));
  ASSERT_TRUE(db_.update_meeting_end("m1", 1700003600, "finalizing"));
  ASSERT_TRUE(db_.update_meeting_paths("m1", "/a/x.mic.opus", "/a/x.sys.opus", "done"));
  ASSERT_TRUE(db_.set_meeting_window_path("m1", ""));
  ASSERT_TRUE(db_.set_meeting_summary("m1", "# Notes", "openai"));
  expected.status = "done";
  expected.ended_at = 1700003600;
  expected.mic_path = "/a/x.mic.opus";
  expected.sys_path = "/a/x.sys.opus";
  expected.window_path = "";  // empty, not NULL
  expected.summary = "# Notes";
  expected.summary_source = "openai";
  EXPECT_EQ(get("m1"), expected);

  ASSERT_TRUE(db_.update_meeting_failed("m1", "first"));
  ASSERT_TRUE(db_.update_meeting_failed("m1", "second"));
  expected.status = "failed";
  expected.error = "second";
  EXPECT_EQ(get("m1"), expected);

  // Full rows round-trip, and changes to unknown ids succeed without effect.
  expected.id = "copy";
  expected.folder_id = std::nullopt;
  expected.title = "T";
  ASSERT_TRUE(db_.insert_full_meeting(expected));
  EXPECT_EQ(get("copy"), expected);
  EXPECT_TRUE(db_.update_meeting_status("nobody", "done"));
  auto nobody = db_.get_meeting("nobody");
  ASSERT_TRUE(nobody);
  EXPECT_EQ(*nobody, std::nullopt);
  EXPECT_EQ(db_.count_meetings(), 2);
}

TEST_F(Meetings, DuplicateIdFailsWithTheStoresContext) {
  ASSERT_TRUE(db_.insert_meeting("m1", 1, "a", "b", "preparing"));
  auto again = db_.insert_meeting("m1", 2, "c", "d", "done");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().text(), "insert meeting: UNIQUE constraint failed: meetings.id");
  EXPECT_EQ(get("m1").started_at, 1);
}

// Rows another program wrote with values of a storage class their fields cannot hold are left out of every
// list, count of a list, count by folder or tag, search and lookup the lists make; a lookup of the row itself
// says why it fails.
TEST_F(Meetings, ARowThatCannotBeReadIsLeftOutOfListsAndSearchesOnly) {
  const int64_t tag = ok(db_.upsert_tag("planning"));
  add_done("good", 2, "ok", std::nullopt);
  ASSERT_TRUE(db_.add_tag_to_meeting("good", tag));
  const std::vector<std::pair<std::string, std::string>> broken{{"bad start", "started_at = 'soon'"},
                                                                {"fractional start", "started_at = 1.5"},
                                                                {"bad end", "ended_at = X'00'"},
                                                                {"bad folder", "folder_id = 'x'"}};
  for (const auto& [id, change] : broken) {
    add_done(id, 1, "ok", std::nullopt);
    ASSERT_TRUE(db_.add_tag_to_meeting(id, tag));
    ASSERT_TRUE(raw().execute("UPDATE meetings SET " + change + " WHERE id = ?1", id));
  }

  auto ids = [](const std::vector<MeetingRow>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.id);
    return out;
  };
  EXPECT_EQ(ids(ok(db_.list_recent_meetings(-1))), std::vector<std::string>{"good"});
  EXPECT_EQ(ok(db_.count_meetings_started(lowest, highest)), 1);
  EXPECT_EQ(ids(ok(db_.list_meetings_by_status("done"))), std::vector<std::string>{"good"});
  EXPECT_EQ(ids(ok(db_.meetings_in_folder(std::nullopt, -1))), std::vector<std::string>{"good"});
  EXPECT_THAT(ok(db_.folder_counts()), ElementsAre(db::FolderCount{std::nullopt, 1}));
  EXPECT_EQ(ids(ok(db_.meetings_with_tag(tag, -1))), std::vector<std::string>{"good"});
  EXPECT_THAT(ok(db_.tag_counts()), ElementsAre(db::TagCount{tag, 1}));
  const auto hits = ok(db_.search_meetings("ok", 10));
  ASSERT_EQ(hits.size(), 1U);
  EXPECT_EQ(hits[0].meeting.id, "good");
  EXPECT_EQ(ok(db_.get_listed_meeting("good")).value_or(MeetingRow{}).id, "good");
  for (const auto& [id, change] : broken) {
    EXPECT_EQ(ok(db_.get_listed_meeting(id)), std::nullopt) << change;
    EXPECT_FALSE(db_.get_meeting(id)) << change;
  }
  auto alone = db_.get_meeting("bad start");
  ASSERT_FALSE(alone);
  EXPECT_EQ(alone.error().text(), "get meeting: column 1 (started_at): expected INTEGER, found TEXT");
}

TEST_F(Meetings, TextStoredAsABlobReadsAsItsBytes) {
  add_done("m1", 1, "ok", std::nullopt);
  ASSERT_TRUE(raw().execute("UPDATE meetings SET title = CAST('Weekly' AS BLOB), mic_path = x'2f6d69e92e6f707573', "
                            "summary = x'' WHERE id = 'm1'"));
  const auto row = get("m1");
  EXPECT_EQ(row.title, "Weekly");
  EXPECT_EQ(row.mic_path, "/mi\xe9.opus");
  EXPECT_EQ(row.summary, "");
  EXPECT_EQ(ok(db_.list_recent_meetings(-1)).size(), 1U);
}

TEST_F(Meetings, ListRecentFollowsSqliteLimits) {
  add_done("old", 100, std::nullopt, std::nullopt);
  add_done("failed", 300, std::nullopt, std::nullopt, {}, "failed");
  add_done("mid", 200, std::nullopt, std::nullopt);
  auto ids = [&](int64_t limit) {
    std::vector<std::string> out;
    const auto rows = db_.list_recent_meetings(limit);
    for (const auto& row : rows.value()) out.push_back(row.id);
    return out;
  };
  EXPECT_THAT(ids(-1), ElementsAre("failed", "mid", "old"));
  EXPECT_THAT(ids(2), ElementsAre("failed", "mid"));
  EXPECT_THAT(ids(0), IsEmpty());
}

// How many meetings started within a range, and the newest of them: both ends included, every status.
TEST_F(Meetings, MeetingsStartedInARangeAreCountedAndListedAlike) {
  add_done("old", 100, std::nullopt, std::nullopt);
  add_done("failed", 300, std::nullopt, std::nullopt, {}, "failed");
  add_done("mid", 200, std::nullopt, std::nullopt, {}, "recording");
  struct Case {
    int64_t from, to, limit;
    std::vector<std::string> listed;
    int64_t count;
  };
  const std::vector<Case> cases{
      {lowest, highest, -1, {"failed", "mid", "old"}, 3},
      {lowest, highest, 1, {"failed"}, 3},
      {200, 300, -1, {"failed", "mid"}, 2},
      {100, 100, -1, {"old"}, 1},
      {101, 199, -1, {}, 0},
      {300, 100, -1, {}, 0},
  };
  for (const auto& c : cases) {
    std::vector<std::string> listed;
    for (const auto& row : ok(db_.list_meetings_started(c.from, c.to, c.limit))) listed.push_back(row.id);
    EXPECT_EQ(listed, c.listed) << c.from << ".." << c.to;
    EXPECT_EQ(ok(db_.count_meetings_started(c.from, c.to)), c.count) << c.from << ".." << c.to;
  }
}

// Another program may store a status as a BLOB of its text; every read that picks meetings by status still
// counts it as that status.
TEST_F(Meetings, AStatusStoredAsABlobCountsAsItsText) {
  add_done("done", 100, std::nullopt, "the budget", {"Alice"});
  add_done("failed", 200, std::nullopt, std::nullopt, {}, "failed");
  add_done("live", 300, std::nullopt, std::nullopt, {}, "recording");
  const int64_t folder = ok(db_.create_folder("Work", std::nullopt));
  ASSERT_TRUE(db_.move_meeting_to_folder("done", folder));
  const int64_t tag = ok(db_.upsert_tag("planning"));
  ASSERT_TRUE(db_.add_tag_to_meeting("done", tag));
  ASSERT_TRUE(raw().execute("UPDATE meetings SET status = CAST(status AS BLOB)"));
  ASSERT_EQ(raw().query_value<int64_t>("SELECT COUNT(*) FROM meetings WHERE typeof(status) = 'blob'"), 3);

  const auto hits = ok(db_.search_meetings("budget", 10));
  ASSERT_EQ(hits.size(), 1U);
  EXPECT_EQ(hits[0].meeting.id, "done");
  const auto failed = ok(db_.list_meetings_by_status("failed"));
  ASSERT_EQ(failed.size(), 1U);
  EXPECT_EQ(failed[0].id, "failed");
  EXPECT_THAT(ok(db_.folder_counts()), ElementsAre(db::FolderCount{folder, 1}));
  EXPECT_THAT(ok(db_.tag_counts()), ElementsAre(db::TagCount{tag, 1}));
  EXPECT_THAT(ok(db_.list_speakers()), ElementsAre(db::SpeakerCount{"Alice", 1}));
  EXPECT_THAT(ok(db_.unfinished_meeting_ids()), ElementsAre("live"));
}

TEST_F(Meetings, WindowPathsSkipNullAndEmpty) {
  add_done("a", 1, std::nullopt, std::nullopt);
  add_done("b", 2, std::nullopt, std::nullopt, {}, "recording");
  add_done("c", 3, std::nullopt, std::nullopt);
  ASSERT_TRUE(db_.set_meeting_window_path("a", "/v/a.window.mp4"));
  ASSERT_TRUE(db_.set_meeting_window_path("b", "/v/b.window.mp4"));
  ASSERT_TRUE(db_.set_meeting_window_path("c", ""));
  auto paths = db_.all_window_paths();
  ASSERT_TRUE(paths);
  EXPECT_THAT(*paths, ::testing::UnorderedElementsAre("/v/a.window.mp4", "/v/b.window.mp4"));
}

// A length is the meeting's only while its tracks, start and end are those it was measured with, whoever
// changes them, and it comes with the stamps of the files it was measured from; a reader finds none in a
// library that no build keeping lengths has written.
TEST_F(Meetings, AStoredLengthHoldsWhileItsMeetingIsAsMeasured) {
  add_done("a", 1000, std::nullopt, std::nullopt);
  add_done("b", 2000, std::nullopt, std::nullopt);
  ASSERT_TRUE(db_.update_meeting_end("a", 1100, "done"));
  ASSERT_TRUE(db_.update_meeting_end("b", 2100, "done"));
  const db::TrackStamps tracks{.mic = FileStamp{4096, 1'700'000'000'123'456'789}};
  const auto stored = [&](std::optional<std::vector<std::string_view>> ids = std::nullopt) {
    auto lengths = ids ? db_.stored_lengths(*ids) : db_.stored_lengths(std::nullopt);
    EXPECT_TRUE(lengths) << lengths.error().text();
    std::vector<std::pair<std::string, int64_t>> found;
    for (const auto& length : lengths.value_or(std::vector<db::MeetingLength>{})) {
      EXPECT_EQ(length.tracks, tracks);
      found.emplace_back(length.meeting_id, length.length_secs);
    }
    std::ranges::sort(found);
    return found;
  };
  using Found = std::vector<std::pair<std::string, int64_t>>;
  // Measured for another end than the meeting has now, or for no meeting: nothing is kept.
  const std::vector<db::MeasuredLength> measured{
      {"a", 1000, 1100, 97, tracks}, {"b", 2000, 2050, 48, tracks}, {"gone", 0, 10, 10, tracks}};
  ASSERT_TRUE(db_.store_lengths(measured));
  EXPECT_EQ(stored(), (Found{{"a", 97}}));
  EXPECT_EQ(stored({{"a"}}), (Found{{"a", 97}}));
  EXPECT_EQ(stored({{"b", "gone", "a"}}), (Found{{"a", 97}}));
  EXPECT_EQ(stored({{"b"}}), Found{});
  EXPECT_EQ(stored(std::vector<std::string_view>{}), Found{});

  ASSERT_TRUE(db_.update_meeting_paths("a", "/b/a.mic.opus", "/b/a.sys.opus", "done"));
  EXPECT_EQ(stored(), Found{});
  ASSERT_TRUE(db_.store_lengths(std::vector<db::MeasuredLength>{{"a", 1000, 1100, 95, tracks}}));
  EXPECT_EQ(stored(), (Found{{"a", 95}}));
  ASSERT_TRUE(db_.update_meeting_end("a", 1200, "done"));
  EXPECT_EQ(stored(), Found{});

  ASSERT_TRUE(db_.store_lengths(std::vector<db::MeasuredLength>{{"a", 1000, 1200, 190, tracks}}));
  ASSERT_TRUE(db_.delete_meeting("a"));
  EXPECT_EQ(raw().query_value<int64_t>("SELECT COUNT(*) FROM meeting_lengths"), 0);

  // As a library written by a build without lengths: a reader finds none, a writer adds the table again.
  ASSERT_TRUE(raw().execute_batch("DROP TABLE meeting_lengths"));
  auto reader = Db::open_read_only(file());
  ASSERT_TRUE(reader);
  auto none = reader->stored_lengths(std::nullopt);
  ASSERT_TRUE(none) << none.error().text();
  EXPECT_THAT(*none, IsEmpty());
  ASSERT_TRUE(open().store_lengths(std::vector<db::MeasuredLength>{{"b", 2000, 2100, 99, tracks}}));
  EXPECT_EQ(stored(), (Found{{"b", 99}}));
}

// A build that kept lengths without their tracks' stamps stored end − start where it could not read the
// tracks: its table gets the stamps' columns when a writer opens the library (a reader finds no length in it
// before), it goes on writing its rows without them, and no such row is read as measured.
TEST_F(Meetings, ALengthKeptWithoutItsTracksStampsIsNotMeasured) {
  add_done("a", 1000, std::nullopt, std::nullopt);
  ASSERT_TRUE(db_.update_meeting_end("a", 1060, "done"));
  ASSERT_TRUE(raw().execute_batch(R"sql(
DROP TABLE meeting_lengths;
CREATE TABLE meeting_lengths (
  meeting_id TEXT PRIMARY KEY REFERENCES meetings(id) ON DELETE CASCADE,
  started_at INTEGER NOT NULL, ended_at INTEGER NOT NULL, mic_path TEXT NOT NULL, sys_path TEXT NOT NULL,
  length_secs INTEGER NOT NULL);
INSERT INTO meeting_lengths SELECT id, started_at, ended_at, mic_path, sys_path, 60 FROM meetings;)sql"));
  auto reader = Db::open_read_only(file());
  ASSERT_TRUE(reader);
  EXPECT_THAT(ok(reader->stored_lengths(std::nullopt)), IsEmpty());

  Db writer = open();
  EXPECT_THAT(ok(writer.stored_lengths(std::nullopt)), IsEmpty());
  ASSERT_TRUE(raw().execute(
      "INSERT OR REPLACE INTO meeting_lengths (meeting_id, started_at, ended_at, mic_path, sys_path, length_secs) "
      "SELECT id, started_at, ended_at, mic_path, sys_path, 60 FROM meetings"));
  EXPECT_THAT(ok(writer.stored_lengths(std::nullopt)), IsEmpty());

  const db::TrackStamps tracks{.sys = FileStamp{512, 7}};
  ASSERT_TRUE(writer.store_lengths(std::vector<db::MeasuredLength>{{"a", 1000, 1060, 22, tracks}}));
  const auto lengths = ok(writer.stored_lengths(std::nullopt));
  ASSERT_EQ(lengths.size(), 1u);
  EXPECT_EQ(lengths[0].length_secs, 22);
  EXPECT_EQ(lengths[0].tracks, tracks);
}

TEST_F(Meetings, TitleIsSetOnlyWhereNoneIs) {
  add_done("null", 1, std::nullopt, std::nullopt);
  add_done("empty", 2, "", std::nullopt);
  add_done("blank", 3, " ", std::nullopt);
  add_done("set", 4, "Kept", std::nullopt);

  EXPECT_EQ(db_.set_meeting_title_if_empty("null", "  \t"), false);
  EXPECT_EQ(get("null").title, std::nullopt);
  EXPECT_EQ(db_.set_meeting_title_if_empty("null", "  Sync\n"), true);
  EXPECT_EQ(get("null").title, "Sync");
  EXPECT_EQ(db_.set_meeting_title_if_empty("empty", "Sync"), true);
  EXPECT_EQ(get("empty").title, "Sync");
  EXPECT_EQ(db_.set_meeting_title_if_empty("blank", "Sync"), false);
  EXPECT_EQ(get("blank").title, " ");
  EXPECT_EQ(db_.set_meeting_title_if_empty("set", "Sync"), false);
  EXPECT_EQ(get("set").title, "Kept");
  EXPECT_EQ(db_.set_meeting_title_if_empty("nobody", "Sync"), false);
}

struct SearchCase {
  std::string query;
  int64_t limit;
  // "id: t s [speakers]" per hit
  std::vector<std::string> hits;
};

std::string describe(const db::MeetingSearchHit& hit) {
  std::string out = hit.meeting.id + ":";
  if (hit.matched_title) out += " t";
  if (hit.matched_summary) out += " s";
  for (const auto& speaker : hit.matched_speakers) out += " [" + speaker + "]";
  return out;
}

TEST_F(Meetings, SearchMatchesTitleSummaryAndSpeakers) {
  add_done("budget", 500, "Q3 budget review", "We cut the BUDGET.", {"Me", "Speaker 1"});
  add_done("speakers", 400, "Standup", "Nothing", {"Speaker 21", "Speaker 2", "Speaker 2", "", "<null>"});
  add_done("german", 300, "Ärger im Büro", std::nullopt, {"Jürgen"});
  add_done("failed", 600, "budget", std::nullopt, {"Speaker 2"}, "failed");
  add_done("recording", 700, std::nullopt, std::nullopt, {"Speaker 2"}, "recording");
  add_done("nulls", 200, std::nullopt, std::nullopt);

  const std::vector<SearchCase> cases{
      {"   ", 10, {}},
      {"  Budget ", 10, {"budget: t s"}},
      {"speaker 2", 10, {"speakers: [Speaker 2] [Speaker 21]"}},
      {"SPEAKER", 10, {"budget: [Speaker 1]", "speakers: [Speaker 2] [Speaker 21]"}},
      {"SPEAKER", 1, {"budget: [Speaker 1]"}},
      {"SPEAKER", 0, {"budget: [Speaker 1]"}},
      {"SPEAKER", -1, {"budget: [Speaker 1]"}},
      {"ÄRGER", 10, {"german: t"}},
      {"bÜro", 10, {"german: t"}},
      {"JÜRGEN", 10, {"german: [Jürgen]"}},
      {"jurgen", 10, {"german: [Jürgen]"}},
      {"BURO", 10, {"german: t"}},
      {"e", 10, {"budget: t s [Me] [Speaker 1]", "speakers: [Speaker 2] [Speaker 21]", "german: t [Jürgen]"}},
      {"review budget", 10, {}},
      {"%", 10, {}},
      {"words", 10, {}},  // transcript text is not searched here
  };
  for (const auto& c : cases) {
    auto hits = db_.search_meetings(c.query, c.limit);
    ASSERT_TRUE(hits) << hits.error().text();
    std::vector<std::string> described;
    for (const auto& hit : *hits) described.push_back(describe(hit));
    EXPECT_EQ(described, c.hits) << "query '" << c.query << "' limit " << c.limit;
  }

  // Hits carry the whole row.
  auto hits = db_.search_meetings("review", 10);
  ASSERT_TRUE(hits && hits->size() == 1);
  EXPECT_EQ(hits->front().meeting, get("budget"));
}

TEST_F(Meetings, SearchSeesSpeakerChangesFromEitherConnection) {
  add_done("m", 1, std::nullopt, std::nullopt, {"Anna"});
  auto speakers = [&](std::string_view query) {
    auto hits = db_.search_meetings(query, 10);
    EXPECT_TRUE(hits) << hits.error().text();
    std::vector<std::string> out;
    for (const auto& hit : hits.value_or(std::vector<db::MeetingSearchHit>{})) {
      for (const auto& speaker : hit.matched_speakers) out.push_back(hit.meeting.id + "/" + speaker);
    }
    return out;
  };
  EXPECT_THAT(speakers("ann"), ElementsAre("m/Anna"));

  // Another connection renames the label and adds a meeting.
  add_done("n", 2, std::nullopt, std::nullopt, {"Annabel"});
  ASSERT_TRUE(raw().execute("UPDATE segments SET speaker = 'Bob' WHERE meeting_id = 'm'"));
  EXPECT_THAT(speakers("ann"), ElementsAre("n/Annabel"));

  // The handle's own connection adds a segment (here through a trigger on its title update).
  ASSERT_TRUE(raw().execute_batch(
      "CREATE TRIGGER add_speaker AFTER UPDATE OF title ON meetings BEGIN "
      "INSERT INTO segments (meeting_id, start_ms, end_ms, speaker, text) VALUES (new.id, 0, 1, 'Hannah', 'x'); END"));
  EXPECT_THAT(speakers("ann"), ElementsAre("n/Annabel"));
  ASSERT_EQ(db_.set_meeting_title_if_empty("m", "Sync"), true);
  EXPECT_THAT(speakers("ann"), ElementsAre("n/Annabel", "m/Hannah"));
}

TEST_F(Meetings, SpeakerMatchesFollowEveryChangeOfTheHandlesOwnSegments) {
  // What a handle opened afresh finds, against the one that has kept its labels through the changes.
  const auto matches = [](Db& db) {
    std::vector<std::string> out;
    const auto hits = db.search_meetings("a", 100).value();
    for (const auto& hit : hits) {
      for (const auto& speaker : hit.matched_speakers) out.push_back(hit.meeting.id + "/" + speaker);
    }
    return out;
  };
  const auto expect_as_fresh = [&](std::string_view step) {
    Db fresh = open();
    EXPECT_EQ(matches(db_), matches(fresh)) << step;
  };
  add_done("m", 1, std::nullopt, std::nullopt, {"Anna", "Bea", "Anna"});
  add_done("n", 2, std::nullopt, std::nullopt, {"Carla"});
  add_done("o", 3, std::nullopt, std::nullopt, {"Dana"});
  expect_as_fresh("loaded");
  ASSERT_TRUE(db_.insert_segment("n", 5, 6, "Anna", "more"));
  ASSERT_TRUE(db_.insert_segment("n", 7, 8, std::nullopt, "no label"));
  expect_as_fresh("inserted");
  ASSERT_TRUE(db_.rename_speaker("m", "Anna", "Alma"));
  expect_as_fresh("renamed");
  const std::vector<db::NewSegment> transcript{{.start_ms = 0, .end_ms = 1, .speaker = "Maria", .text = "new"}};
  ASSERT_TRUE(db_.replace_transcript("n", transcript));
  expect_as_fresh("replaced");
  ASSERT_TRUE(db_.delete_meeting("o"));
  ASSERT_TRUE(db_.delete_segments_for_meeting("m"));
  expect_as_fresh("deleted");
  EXPECT_EQ(matches(db_), std::vector<std::string>{"n/Maria"});
}

}  // namespace
}  // namespace minutari::test
