#include "core/db/schema.hpp"

#include <fmt/format.h>

#include <array>

namespace minutari::db {
namespace {

// Applied migrations are checksummed: once released, the text of a migration never changes.
constexpr std::string_view v1_initial = R"sql(
CREATE TABLE folders (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  parent_id INTEGER REFERENCES folders(id) ON DELETE CASCADE
);

CREATE TABLE meetings (
  id TEXT PRIMARY KEY,
  started_at INTEGER NOT NULL,
  ended_at INTEGER,
  app_bundle_id TEXT,
  app_name TEXT,
  title TEXT,
  mic_path TEXT NOT NULL,
  sys_path TEXT NOT NULL,
  status TEXT NOT NULL,
  summary TEXT,
  summary_source TEXT,
  error TEXT,
  folder_id INTEGER REFERENCES folders(id) ON DELETE SET NULL
);
CREATE INDEX meetings_started_at_idx ON meetings(started_at DESC);
CREATE INDEX meetings_status_idx ON meetings(status);

CREATE TABLE segments (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
  start_ms INTEGER NOT NULL,
  end_ms INTEGER NOT NULL,
  speaker TEXT,
  text TEXT NOT NULL
);
CREATE INDEX segments_meeting_idx ON segments(meeting_id, start_ms);

CREATE TABLE tags (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT UNIQUE NOT NULL
);

CREATE TABLE meeting_tags (
  meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
  tag_id INTEGER NOT NULL REFERENCES tags(id) ON DELETE CASCADE,
  PRIMARY KEY (meeting_id, tag_id)
);
CREATE INDEX meeting_tags_tag_idx ON meeting_tags(tag_id);

CREATE TABLE action_points (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
  text TEXT NOT NULL,
  assignee TEXT,
  done INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX action_points_meeting_idx ON action_points(meeting_id);

CREATE VIRTUAL TABLE segments_fts USING fts5(text, content='segments', content_rowid='id');

CREATE TRIGGER segments_ai AFTER INSERT ON segments BEGIN
  INSERT INTO segments_fts(rowid, text) VALUES (new.id, new.text);
END;
CREATE TRIGGER segments_ad AFTER DELETE ON segments BEGIN
  INSERT INTO segments_fts(segments_fts, rowid, text) VALUES('delete', old.id, old.text);
END;
CREATE TRIGGER segments_au AFTER UPDATE ON segments BEGIN
  INSERT INTO segments_fts(segments_fts, rowid, text) VALUES('delete', old.id, old.text);
  INSERT INTO segments_fts(rowid, text) VALUES (new.id, new.text);
END;
)sql";

constexpr std::string_view v2_meeting_apps = R"sql(
CREATE TABLE meeting_apps (
  bundle_id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  auto_record INTEGER NOT NULL DEFAULT 0,
  enabled INTEGER NOT NULL DEFAULT 1
);
INSERT INTO meeting_apps (bundle_id, name, auto_record, enabled) VALUES
  ('us.zoom.xos', 'Zoom', 0, 1),
  ('us.zoom.ZoomClips', 'Zoom Clips', 0, 1),
  ('com.microsoft.teams2', 'Microsoft Teams', 0, 1),
  ('com.microsoft.teams', 'Microsoft Teams (legacy)', 0, 1),
  ('com.skype.skype', 'Skype', 0, 1),
  ('com.tdesktop.Telegram', 'Telegram Desktop', 0, 1),
  ('ru.keepcoder.Telegram', 'Telegram', 0, 1),
  ('com.hnc.Discord', 'Discord', 0, 1),
  ('com.cisco.webexmeetingsapp', 'Webex', 0, 1),
  ('com.google.Chrome', 'Google Chrome', 0, 0),
  ('com.apple.FaceTime', 'FaceTime', 0, 1),
  ('com.apple.SafariTechnologyPreview', 'Safari', 0, 0),
  ('com.tinyspeck.slackmacgap', 'Slack', 0, 1);
)sql";

constexpr std::string_view v3_action_point_reminder = R"sql(
ALTER TABLE action_points ADD COLUMN reminder_id TEXT;
)sql";

constexpr std::string_view v4_meeting_window_path = R"sql(
ALTER TABLE meetings ADD COLUMN window_path TEXT;
)sql";

// The audio watcher maps a browser's helper processes to the browser and needs microphone and output
// together, so a playing video tab does not count as a meeting: browsers can be on the list safely.
constexpr std::string_view v5_browser_meeting_apps = R"sql(
INSERT OR IGNORE INTO meeting_apps (bundle_id, name, auto_record, enabled)
  VALUES ('com.apple.Safari', 'Safari', 0, 0);
UPDATE meeting_apps SET enabled = 1 WHERE bundle_id = 'com.google.Chrome';
)sql";

constexpr std::string_view v6_speaker_suggestions = R"sql(
CREATE TABLE speaker_suggestions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
  old_label TEXT NOT NULL,
  suggested_name TEXT NOT NULL,
  confidence REAL NOT NULL DEFAULT 0,
  evidence TEXT,
  status TEXT NOT NULL DEFAULT 'pending',
  UNIQUE (meeting_id, old_label)
);
CREATE INDEX speaker_suggestions_meeting_idx ON speaker_suggestions(meeting_id);
)sql";

constexpr std::string_view v7_enable_safari = R"sql(
UPDATE meeting_apps SET enabled = 1 WHERE bundle_id = 'com.apple.Safari';
)sql";

constexpr std::string_view v8_meeting_window_title = R"sql(
ALTER TABLE meetings ADD COLUMN window_title TEXT;
)sql";

constexpr std::string_view v9_category_suggestions = R"sql(
CREATE TABLE category_suggestions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  target_id INTEGER NOT NULL DEFAULT 0,
  target_name TEXT NOT NULL,
  confidence REAL NOT NULL DEFAULT 0,
  status TEXT NOT NULL DEFAULT 'pending',
  UNIQUE (meeting_id, kind, target_name)
);
CREATE INDEX category_suggestions_meeting_idx ON category_suggestions(meeting_id);
)sql";

constexpr std::string_view v10_speaker_colors = R"sql(
CREATE TABLE speaker_colors (
  name TEXT PRIMARY KEY,
  color_hex TEXT NOT NULL
);
)sql";

constexpr std::string_view v11_bookmarks = R"sql(
CREATE TABLE bookmark_folders (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  parent_id INTEGER REFERENCES bookmark_folders(id) ON DELETE CASCADE
);

CREATE TABLE bookmarks (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
  segment_id INTEGER REFERENCES segments(id) ON DELETE SET NULL,
  start_ms INTEGER NOT NULL,
  char_start INTEGER,
  char_end INTEGER,
  speaker TEXT,
  quote TEXT NOT NULL,
  note TEXT,
  folder_id INTEGER REFERENCES bookmark_folders(id) ON DELETE SET NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX bookmarks_meeting_idx ON bookmarks(meeting_id);
CREATE INDEX bookmarks_folder_idx ON bookmarks(folder_id);
)sql";

constexpr std::string_view v12_meeting_participants = R"sql(
CREATE TABLE meeting_participants (
  meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  seen INTEGER NOT NULL DEFAULT 0,
  UNIQUE (meeting_id, name)
);
CREATE INDEX meeting_participants_meeting_idx ON meeting_participants(meeting_id);
)sql";

// vec holds `dim` little-endian 32-bit floats, L2-normalised so that scoring is a dot product.
constexpr std::string_view v13_segment_embeddings = R"sql(
CREATE TABLE segment_embeddings (
  segment_id INTEGER PRIMARY KEY REFERENCES segments(id) ON DELETE CASCADE,
  dim INTEGER NOT NULL,
  model TEXT NOT NULL,
  vec BLOB NOT NULL
);
CREATE INDEX segment_embeddings_model_idx ON segment_embeddings(model);
)sql";

// The list keeps the applications that have a Linux client, keyed by the identifier the application's
// desktop file and Flatpak carry, which is what the process identities resolve to. Meetings keep the
// identifier of the application they were recorded with; those from an application without a Linux
// client stay as they were, since nothing watches for them any more.
constexpr std::string_view v14_linux_meeting_apps = R"sql(
CREATE TEMP TABLE linux_app_ids (old_id TEXT PRIMARY KEY, new_id TEXT NOT NULL);
INSERT INTO linux_app_ids (old_id, new_id) VALUES
  ('us.zoom.xos', 'us.zoom.Zoom'),
  ('com.microsoft.teams2', 'com.github.IsmaelMartinez.teams_for_linux'),
  ('com.microsoft.teams', 'com.microsoft.Teams'),
  ('com.skype.skype', 'com.skype.Client'),
  ('com.tdesktop.Telegram', 'org.telegram.desktop'),
  ('com.hnc.Discord', 'com.discordapp.Discord'),
  ('com.cisco.webexmeetingsapp', 'webex'),
  ('com.tinyspeck.slackmacgap', 'com.slack.Slack');
DELETE FROM meeting_apps WHERE bundle_id IN
  ('us.zoom.ZoomClips', 'ru.keepcoder.Telegram', 'com.apple.FaceTime', 'com.apple.Safari',
   'com.apple.SafariTechnologyPreview');
UPDATE meeting_apps SET bundle_id = (SELECT new_id FROM linux_app_ids WHERE old_id = bundle_id)
  WHERE bundle_id IN (SELECT old_id FROM linux_app_ids);
UPDATE meetings SET app_bundle_id = (SELECT new_id FROM linux_app_ids WHERE old_id = app_bundle_id)
  WHERE app_bundle_id IN (SELECT old_id FROM linux_app_ids);
DROP TABLE linux_app_ids;
)sql";

constexpr std::array<Migration, 14> all_migrations{{
    {1, "initial", v1_initial},
    {2, "meeting_apps", v2_meeting_apps},
    {3, "action_point_reminder", v3_action_point_reminder},
    {4, "meeting_window_path", v4_meeting_window_path},
    {5, "browser_meeting_apps", v5_browser_meeting_apps},
    {6, "speaker_suggestions", v6_speaker_suggestions},
    {7, "enable_safari", v7_enable_safari},
    {8, "meeting_window_title", v8_meeting_window_title},
    {9, "category_suggestions", v9_category_suggestions},
    {10, "speaker_colors", v10_speaker_colors},
    {11, "bookmarks", v11_bookmarks},
    {12, "meeting_participants", v12_meeting_participants},
    {13, "segment_embeddings", v13_segment_embeddings},
    {14, "linux_meeting_apps", v14_linux_meeting_apps},
}};

}  // namespace

std::span<const Migration> migrations() { return all_migrations; }

// A browser plays and records sound for far more than calls, so a new library leaves it unwatched until the user
// switches it on. A library made earlier keeps the switch as its user left it.
Status apply_new_library_defaults(sqlite::Connection& connection) {
  return connection.execute_batch("UPDATE meeting_apps SET enabled = 0 WHERE bundle_id = 'com.google.Chrome';");
}

// Made outside the numbered migrations so that their history stays the one every stored library shares; IF NOT
// EXISTS builds it once on a library that lacks it and makes every later open a no-op. The speaker labels are
// read from it without touching the segments' rows, and the meetings of one speaker are found through it.
Status create_query_indexes(sqlite::Connection& connection) {
  return connection.execute_batch("CREATE INDEX IF NOT EXISTS segments_speaker_idx ON segments(speaker, meeting_id);");
}

// Beside the numbered migrations for the same reason as the query index: a library written by a build
// without them opens unchanged, and one that has them is opened by such a build without harm.
Status create_work_tables(sqlite::Connection& connection) {
  return connection.execute_batch(R"sql(
CREATE TABLE IF NOT EXISTS meeting_notes (
  meeting_id TEXT PRIMARY KEY REFERENCES meetings(id) ON DELETE CASCADE,
  recovery_note TEXT,
  transcribe_error TEXT
);
CREATE TABLE IF NOT EXISTS pending_jobs (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
  kind TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS pending_jobs_meeting_idx ON pending_jobs(meeting_id);
CREATE TABLE IF NOT EXISTS follow_up_failures (
  meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,
  operation TEXT NOT NULL,
  message TEXT NOT NULL,
  PRIMARY KEY (meeting_id, operation)
);
)sql");
}

// Beside the numbered migrations for the same reason as the work tables. A length holds for its meeting only
// while the meeting's tracks, start and end are those it was measured with: a build that knows nothing of
// lengths may change them, and its change then makes the length stale rather than wrong. The stamps of the
// tracks it was measured from (size and modification time, NULL for a track that was not there) came later:
// a table made before them gets them, and a row without any, which an earlier build may have filled with
// end − start for want of its tracks, is never read as measured.
Status create_length_table(sqlite::Connection& connection) {
  if (auto created = connection.execute_batch(R"sql(
CREATE TABLE IF NOT EXISTS meeting_lengths (
  meeting_id TEXT PRIMARY KEY REFERENCES meetings(id) ON DELETE CASCADE,
  started_at INTEGER NOT NULL,
  ended_at INTEGER NOT NULL,
  mic_path TEXT NOT NULL,
  sys_path TEXT NOT NULL,
  length_secs INTEGER NOT NULL,
  mic_size INTEGER,
  mic_modified_ns INTEGER,
  sys_size INTEGER,
  sys_modified_ns INTEGER
);
)sql");
      !created) {
    return created;
  }
  for (const std::string_view column : {"mic_size", "mic_modified_ns", "sys_size", "sys_modified_ns"}) {
    auto present = connection.query_value<int64_t>(
        "SELECT COUNT(*) FROM pragma_table_info('meeting_lengths') WHERE name = ?1", column);
    if (!present) return std::unexpected(std::move(present.error()));
    if (*present > 0) continue;
    if (auto added = connection.execute_batch(fmt::format("ALTER TABLE meeting_lengths ADD COLUMN {} INTEGER", column));
        !added) {
      return added;
    }
  }
  return {};
}

}  // namespace minutari::db
