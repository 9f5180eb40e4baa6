#include "core/db/db.hpp"
#include "core/db/schema.hpp"
#include "core/log.hpp"

#include "tests/support/env.hpp"
#include "tests/support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tuple>

namespace minutari::test {
namespace {

using db::Db;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
namespace sqlite = db::sqlite;

// A second, plain connection for looking at (or tampering with) what Db::open left on disk.
sqlite::Connection raw(const std::filesystem::path& file) {
  auto connection = sqlite::Connection::open(file.c_str(), SQLITE_OPEN_READWRITE);
  EXPECT_TRUE(connection) << connection.error().text();
  return std::move(*connection);
}

Db open_ok(const std::filesystem::path& file) {
  auto db = Db::open(file);
  EXPECT_TRUE(db) << db.error().text();
  return std::move(*db);
}

using HistoryRow = std::tuple<int64_t, std::string, std::string, std::string>;

Result<HistoryRow> read_history_row(const sqlite::Statement& row) {
  HistoryRow r;
  auto read = row.read(std::get<0>(r), std::get<1>(r), std::get<2>(r), std::get<3>(r));
  if (!read) return std::unexpected(read.error());
  return r;
}

std::vector<HistoryRow> history(const std::filesystem::path& file) {
  auto rows = raw(file).query("SELECT version, name, applied_on, checksum FROM schema_history ORDER BY version",
                              read_history_row);
  EXPECT_TRUE(rows) << rows.error().text();
  return rows.value_or(std::vector<HistoryRow>{});
}

TEST(DbOpen, NewDatabaseGetsEveryMigrationAndTheDetectionList) {
  TempDir dir;
  const auto file = dir / "nested" / "library" / "db.sqlite";  // missing parents are created
  Db db = open_ok(file);

  const auto rows = history(file);
  ASSERT_EQ(rows.size(), 14u);
  std::vector<std::string> names;
  for (const auto& [version, name, applied_on, checksum] : rows) {
    names.push_back("V" + std::to_string(version) + "__" + name);
    EXPECT_THAT(applied_on, ::testing::MatchesRegex("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z$"));
    EXPECT_THAT(checksum, ::testing::MatchesRegex("^[0-9]+$"));
  }
  EXPECT_THAT(names, ElementsAre("V1__initial", "V2__meeting_apps", "V3__action_point_reminder",
                                 "V4__meeting_window_path", "V5__browser_meeting_apps", "V6__speaker_suggestions",
                                 "V7__enable_safari", "V8__meeting_window_title", "V9__category_suggestions",
                                 "V10__speaker_colors", "V11__bookmarks", "V12__meeting_participants",
                                 "V13__segment_embeddings", "V14__linux_meeting_apps"));

  auto connection = raw(file);
  auto apps = connection.query(
      "SELECT bundle_id || ':' || name || ':' || auto_record || ':' || enabled FROM meeting_apps ORDER BY bundle_id",
      sqlite::first_column<std::string>);
  ASSERT_TRUE(apps) << apps.error().text();
  // Only applications with a Linux client, the browser unwatched until the user switches it on.
  EXPECT_THAT(*apps, ElementsAre("com.discordapp.Discord:Discord:0:1",
                                 "com.github.IsmaelMartinez.teams_for_linux:Microsoft Teams:0:1",
                                 "com.google.Chrome:Google Chrome:0:0",
                                 "com.microsoft.Teams:Microsoft Teams (legacy):0:1", "com.skype.Client:Skype:0:1",
                                 "com.slack.Slack:Slack:0:1", "org.telegram.desktop:Telegram Desktop:0:1",
                                 "us.zoom.Zoom:Zoom:0:1", "webex:Webex:0:1"));
  EXPECT_EQ(db.count_meetings(), 0);
  EXPECT_EQ(connection.query_value<std::string>("PRAGMA journal_mode"), "wal");
}

TEST(DbOpen, FinalSchemaHasEveryTableAndIndex) {
  TempDir dir;
  open_ok(dir / "db.sqlite");
  auto objects = raw(dir / "db.sqlite")
                     .query("SELECT type || ' ' || name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
                            "AND name NOT LIKE 'segments_fts_%' ORDER BY type, name",
                            sqlite::first_column<std::string>);
  ASSERT_TRUE(objects) << objects.error().text();
  EXPECT_THAT(*objects,
              ElementsAre("index action_points_meeting_idx", "index bookmarks_folder_idx",
                          "index bookmarks_meeting_idx",
                          "index category_suggestions_meeting_idx", "index meeting_participants_meeting_idx",
                          "index meeting_tags_tag_idx", "index meetings_started_at_idx", "index meetings_status_idx",
                          "index pending_jobs_meeting_idx", "index segment_embeddings_model_idx",
                          "index segments_meeting_idx",
                          "index segments_speaker_idx",
                          "index speaker_suggestions_meeting_idx", "table action_points", "table bookmark_folders",
                          "table bookmarks", "table category_suggestions", "table folders", "table follow_up_failures",
                          "table meeting_apps", "table meeting_lengths",
                          "table meeting_notes", "table meeting_participants", "table meeting_tags", "table meetings",
                          "table pending_jobs", "table schema_history",
                          "table segment_embeddings", "table segments", "table segments_fts", "table speaker_colors",
                          "table speaker_suggestions", "table tags", "trigger segments_ad", "trigger segments_ai",
                          "trigger segments_au"));
  auto meeting_columns = raw(dir / "db.sqlite").query("SELECT name FROM pragma_table_info('meetings')",
                                                      sqlite::first_column<std::string>);
  ASSERT_TRUE(meeting_columns);
  EXPECT_THAT(*meeting_columns,
              ElementsAre("id", "started_at", "ended_at", "app_bundle_id", "app_name", "title", "mic_path", "sys_path",
                          "status", "summary", "summary_source", "error", "folder_id", "window_path", "window_title"));
}

TEST(DbOpen, ReopeningAnUpToDateDatabaseChangesNothing) {
  TempDir dir;
  const auto file = dir / "db.sqlite";
  open_ok(file);
  const auto before = history(file);
  open_ok(file);
  EXPECT_EQ(history(file), before);
}

TEST(DbOpen, StoredLibraryWithoutTheQueryIndexGetsItAndKeepsItsHistory) {
  TempDir dir;
  const auto file = dir / "db.sqlite";
  open_ok(file);
  ASSERT_TRUE(raw(file).execute("DROP INDEX segments_speaker_idx"));
  const auto before = history(file);

  open_ok(file);
  EXPECT_EQ(history(file), before);
  EXPECT_EQ(raw(file).query_value<int64_t>(
                "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = 'segments_speaker_idx'"),
            1);
}

TEST(DbOpen, ChangedMigrationRefusesToOpen) {
  TempDir dir;
  const auto file = dir / "db.sqlite";
  open_ok(file);
  const std::string original = std::get<3>(history(file).at(2));
  ASSERT_TRUE(raw(file).execute("UPDATE schema_history SET checksum = '12345' WHERE version = 3"));

  auto reopened = Db::open(file);
  ASSERT_FALSE(reopened);
  EXPECT_THAT(reopened.error().text(), StartsWith("migrate database: applied migration V3__action_point_reminder "
                                                  "(checksum 12345) differs from the built-in"));

  ASSERT_TRUE(raw(file).execute("UPDATE schema_history SET checksum = ?1, name = 'renamed' WHERE version = 3",
                                original));
  auto renamed = Db::open(file);
  ASSERT_FALSE(renamed);
  EXPECT_THAT(renamed.error().text(), HasSubstr("V3__renamed"));
}

TEST(DbOpen, UnknownLaterHistoryRowIsIgnored) {
  TempDir dir;
  const auto file = dir / "db.sqlite";
  open_ok(file);
  ASSERT_TRUE(raw(file).execute(
      "INSERT INTO schema_history VALUES (99, 'from_a_newer_build', '2030-01-01T00:00:00Z', '1')"));
  open_ok(file);
  EXPECT_EQ(history(file).size(), 15u);
}

TEST(DbOpen, OnlyMigrationsAboveTheNewestRecordedOneRun) {
  TempDir dir;
  const auto file = dir / "db.sqlite";
  open_ok(file);
  // A database recorded up to V3 whose meetings table already has window_path: V4 runs and fails, and the
  // history keeps what was applied before it.
  ASSERT_TRUE(raw(file).execute("DELETE FROM schema_history WHERE version > 3"));

  auto reopened = Db::open(file);
  ASSERT_FALSE(reopened);
  EXPECT_EQ(reopened.error().text(),
            "migrate database: apply migration V4__meeting_window_path: duplicate column name: window_path");
  EXPECT_EQ(history(file).size(), 3u);
}

// The detection list and meetings as a build before the Linux identifiers left them: the thirteen earlier
// migrations' rows, with the user's switches and meetings recorded under the old identifiers.
void make_library_with_old_identifiers(const std::filesystem::path& file) {
  open_ok(file);
  auto connection = raw(file);
  const auto migrations = db::migrations();
  ASSERT_TRUE(connection.execute_batch("DELETE FROM schema_history WHERE version = 14; DROP TABLE meeting_apps;"));
  for (int64_t version : {2, 5, 7}) ASSERT_TRUE(connection.execute_batch(migrations[version - 1].sql));
  ASSERT_TRUE(connection.execute_batch(R"sql(
UPDATE meeting_apps SET auto_record = 1 WHERE bundle_id = 'com.tinyspeck.slackmacgap';
UPDATE meeting_apps SET enabled = 0 WHERE bundle_id = 'com.hnc.Discord';
INSERT INTO meetings (id, started_at, app_bundle_id, app_name, mic_path, sys_path, status) VALUES
  ('zoom', 1, 'us.zoom.xos', 'Zoom', 'm', 's', 'done'),
  ('slack', 2, 'com.tinyspeck.slackmacgap', 'Slack', 'm', 's', 'done'),
  ('facetime', 3, 'com.apple.FaceTime', 'FaceTime', 'm', 's', 'done'),
  ('imported', 4, 'a.custom.App', 'Custom', 'm', 's', 'done'),
  ('none', 5, NULL, NULL, 'm', 's', 'done');
)sql"));
}

TEST(DbOpen, ALibraryWithTheOldIdentifiersKeepsItsSwitchesAndMeetingsUnderTheLinuxOnes) {
  TempDir dir;
  const auto file = dir / "db.sqlite";
  make_library_with_old_identifiers(file);

  open_ok(file);
  auto connection = raw(file);
  auto apps = connection.query(
      "SELECT bundle_id || ':' || auto_record || ':' || enabled FROM meeting_apps ORDER BY bundle_id",
      sqlite::first_column<std::string>);
  ASSERT_TRUE(apps) << apps.error().text();
  // The switches stay as the user left them, the browser's included; the Mac-only applications are gone.
  EXPECT_THAT(*apps, ElementsAre("com.discordapp.Discord:0:0", "com.github.IsmaelMartinez.teams_for_linux:0:1",
                                 "com.google.Chrome:0:1", "com.microsoft.Teams:0:1", "com.skype.Client:0:1",
                                 "com.slack.Slack:1:1", "org.telegram.desktop:0:1", "us.zoom.Zoom:0:1",
                                 "webex:0:1"));
  auto meetings = connection.query("SELECT id || '=' || IFNULL(app_bundle_id, '-') FROM meetings ORDER BY started_at",
                                   sqlite::first_column<std::string>);
  ASSERT_TRUE(meetings) << meetings.error().text();
  EXPECT_THAT(*meetings, ElementsAre("zoom=us.zoom.Zoom", "slack=com.slack.Slack", "facetime=com.apple.FaceTime",
                                     "imported=a.custom.App", "none=-"));
  EXPECT_EQ(history(file).size(), 14u);
}

TEST(DbOpen, UnopenablePathsNameThePath) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder.sqlite");
  auto opened = Db::open(dir / "folder.sqlite");
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().text(),
            "open sqlite at " + (dir / "folder.sqlite").string() + ": unable to open database file");

  auto with_nul = Db::open(std::filesystem::path(std::string("bad\0name", 8)));
  ASSERT_FALSE(with_nul);
  EXPECT_THAT(with_nul.error().text(), StartsWith("open sqlite at bad"));
}

TEST(DbOpen, NotADatabaseFailsThePragmas) {
  TempDir dir;
  write_file(dir / "db.sqlite", std::string(4096, 'x'));
  auto opened = Db::open(dir / "db.sqlite");
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().text(), "apply sqlite pragmas: file is not a database");
}

// Their recordings are saved by the application's recovery, which needs them as they were; the notes and
// the pending work start out empty.
TEST(DbOpen, UnfinishedMeetingsAreLeftForTheRecovery) {
  TempDir dir;
  const auto file = dir / "db.sqlite";
  {
    Db db = open_ok(file);
    for (const char* status : {"preparing", "recording", "stopping", "finalizing", "done", "failed"})
      ASSERT_TRUE(db.insert_meeting(status, 1, "m", "s", status));
  }
  Db db = open_ok(file);
  auto rows = raw(file).query("SELECT id || '=' || status || '/' || IFNULL(error, '-') FROM meetings ORDER BY rowid",
                              sqlite::first_column<std::string>);
  ASSERT_TRUE(rows);
  EXPECT_THAT(*rows, ElementsAre("preparing=preparing/-", "recording=recording/-", "stopping=stopping/-",
                                 "finalizing=finalizing/-", "done=done/-", "failed=failed/-"));
  auto unfinished = db.unfinished_meeting_ids();
  ASSERT_TRUE(unfinished);
  EXPECT_THAT(*unfinished, ElementsAre("finalizing", "preparing", "recording", "stopping"));
  EXPECT_EQ(db.pending_jobs(), std::vector<db::PendingJob>{});
  EXPECT_EQ(db.meeting_notes("done"), db::MeetingNotes{});
}

// Kept in the order they were queued; a meeting's deletion takes its jobs and notes with it.
TEST(DbOpen, PendingJobsAndNotesBelongToTheirMeeting) {
  TempDir dir;
  Db db = open_ok(dir / "db.sqlite");
  ASSERT_TRUE(db.insert_meeting("a", 1, "m", "s", "done"));
  ASSERT_TRUE(db.insert_meeting("b", 2, "m", "s", "done"));
  ASSERT_TRUE(db.add_pending_job("b", db::pending_kind::transcribe));
  ASSERT_TRUE(db.add_pending_job("a", db::pending_kind::summary));
  ASSERT_TRUE(db.add_pending_job("ghost", db::pending_kind::transcribe));
  ASSERT_TRUE(db.add_pending_job("a", db::pending_kind::follow_up));
  ASSERT_TRUE(db.set_transcribe_error("a", "model missing"));
  ASSERT_TRUE(db.set_recovery_note("a", "recovered"));
  ASSERT_TRUE(db.set_transcribe_error("ghost", "nothing"));
  EXPECT_EQ(db.meeting_notes("a"), (db::MeetingNotes{"recovered", "model missing"}));
  ASSERT_TRUE(db.set_transcribe_error("a", std::nullopt));
  EXPECT_EQ(db.meeting_notes("a"), (db::MeetingNotes{"recovered", std::nullopt}));
  // A note of the recording goes below what the note says already, or stands alone.
  ASSERT_TRUE(db.add_recording_note("a", "video cut short"));
  ASSERT_TRUE(db.add_recording_note("b", "video cut short"));
  ASSERT_TRUE(db.add_recording_note("ghost", "video cut short"));
  EXPECT_EQ(db.meeting_notes("a"), (db::MeetingNotes{"recovered\nvideo cut short", std::nullopt}));
  EXPECT_EQ(db.meeting_notes("b"), (db::MeetingNotes{"video cut short", std::nullopt}));
  EXPECT_EQ(db.meeting_notes("ghost"), db::MeetingNotes{});
  // A later account of a line takes its place, whole lines only; one not there is added.
  ASSERT_TRUE(db.add_recording_note("a", "System audio paused from 0:20 to 0:22"));
  ASSERT_TRUE(db.add_recording_note("a", "Microphone paused from 0:20 to 0:2"));
  ASSERT_TRUE(db.replace_recording_note("a", "Microphone paused from 0:20 to 0:2", "Microphone paused from 0:18 to 0:25"));
  ASSERT_TRUE(db.replace_recording_note("a", "System audio paused from 0:20 to 0:2", "System audio paused from 0:18 to 0:25"));
  EXPECT_EQ(db.meeting_notes("a")->recovery_note,
            "recovered\nvideo cut short\nSystem audio paused from 0:20 to 0:22\nMicrophone paused from 0:18 to 0:25\n"
            "System audio paused from 0:18 to 0:25");
  ASSERT_TRUE(db.replace_recording_note("b", "video cut short", "video cut short at 0:40"));
  EXPECT_EQ(db.meeting_notes("b")->recovery_note, "video cut short at 0:40");

  auto jobs = db.pending_jobs();
  ASSERT_TRUE(jobs);
  std::vector<std::string> order;
  for (const auto& job : *jobs) order.push_back(job.meeting_id + ":" + job.kind);
  EXPECT_THAT(order, ElementsAre("b:transcribe", "a:summary", "a:follow_up"));

  ASSERT_TRUE(db.delete_meeting("a"));
  jobs = db.pending_jobs();
  ASSERT_TRUE(jobs);
  ASSERT_EQ(jobs->size(), 1u);
  EXPECT_EQ(jobs->front().meeting_id, "b");
  EXPECT_EQ(db.meeting_notes("a"), db::MeetingNotes{});
}

TEST(DbOpen, DeletesCascadeAsDeclared) {
  TempDir dir;
  const auto file = dir / "db.sqlite";
  Db db = open_ok(file);
  ASSERT_TRUE(db.insert_meeting("m1", 1, "a", "b", "done"));
  ASSERT_TRUE(db.insert_meeting("m2", 2, "a", "b", "done"));
  // Through a connection of Db::open's kind: foreign keys are enforced per connection.
  auto c = raw(file);
  ASSERT_TRUE(c.execute_batch("PRAGMA foreign_keys = ON"));
  ASSERT_TRUE(c.execute_batch(R"sql(
    INSERT INTO folders (id, name, parent_id) VALUES (1, 'top', NULL), (2, 'sub', 1);
    UPDATE meetings SET folder_id = 2 WHERE id = 'm2';
    INSERT INTO segments (id, meeting_id, start_ms, end_ms, speaker, text) VALUES
      (1, 'm1', 0, 10, 'Me', 'budget talk'), (2, 'm2', 0, 10, 'Me', 'other budget');
    INSERT INTO segment_embeddings VALUES (1, 1, 'e', x'00000000');
    INSERT INTO tags (id, name) VALUES (1, 'work');
    INSERT INTO meeting_tags VALUES ('m1', 1);
    INSERT INTO action_points (meeting_id, text) VALUES ('m1', 'do it');
    INSERT INTO speaker_suggestions (meeting_id, old_label, suggested_name) VALUES ('m1', 'Speaker 1', 'Ann');
    INSERT INTO category_suggestions (meeting_id, kind, target_name) VALUES ('m1', 'tag', 'x');
    INSERT INTO bookmarks (meeting_id, segment_id, start_ms, quote, created_at) VALUES
      ('m1', 1, 0, 'budget', 5), ('m2', 2, 0, 'other', 6);
    INSERT INTO meeting_participants (meeting_id, name) VALUES ('m1', 'Ann');
  )sql"));

  auto count = [&](const std::string& sql) { return c.query_value<int64_t>(sql).value_or(-1); };
  ASSERT_EQ(count("SELECT COUNT(*) FROM segments_fts WHERE segments_fts MATCH 'budget'"), 2);

  ASSERT_TRUE(c.execute("DELETE FROM meetings WHERE id = 'm1'"));
  for (const char* table : {"segment_embeddings", "meeting_tags", "action_points", "speaker_suggestions",
                            "category_suggestions", "meeting_participants"}) {
    EXPECT_EQ(count(std::string("SELECT COUNT(*) FROM ") + table), 0) << table;
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM segments"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM bookmarks"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM segments_fts WHERE segments_fts MATCH 'budget'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM tags"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM folders"), 2);

  // A new transcription deletes the segments; the bookmark stays, unlinked.
  ASSERT_TRUE(c.execute("DELETE FROM segments WHERE id = 2"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM bookmarks WHERE meeting_id = 'm2' AND segment_id IS NULL"), 1);

  // Deleting a folder deletes its subfolders and unfiles their meetings.
  ASSERT_TRUE(c.execute("DELETE FROM folders WHERE id = 1"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM folders"), 0);
  auto m2 = db.get_meeting("m2");
  ASSERT_TRUE(m2 && *m2);
  EXPECT_EQ((*m2)->folder_id, std::nullopt);
}

TEST(DbOpen, ForeignKeysAreEnforcedOnTheHandlesConnection) {
  TempDir dir;
  Db db = open_ok(dir / "db.sqlite");
  ASSERT_TRUE(db.insert_meeting("m", 1, "a", "b", "done"));
  // A folder that does not exist cannot be referenced through the handle.
  auto row = db.get_meeting("m");
  ASSERT_TRUE(row && *row);
  db::MeetingRow copy = **row;
  copy.id = "n";
  copy.folder_id = 42;
  auto inserted = db.insert_full_meeting(copy);
  ASSERT_FALSE(inserted);
  EXPECT_EQ(inserted.error().text(), "insert full meeting: FOREIGN KEY constraint failed");
}

}  // namespace
}  // namespace minutari::test
