#pragma once

#include "core/db/meeting.hpp"
#include "core/db/speaker_labels.hpp"
#include "core/db/sqlite.hpp"
#include "core/error.hpp"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace minutari::db {

constexpr std::string_view log_target = "minutari_core::db";

// The meeting database: one connection behind a mutex. Every query is a method that holds the mutex for its
// whole work (the mutex is not re-entrant: no method calls another) and wraps any SQLite error in the
// operation's words ("insert meeting: UNIQUE constraint failed: meetings.id"). Methods that change rows by
// identifier succeed when no row matches; reads by identifier give none. The methods are defined in one
// file per concern.
class Db {
 public:
  // Opens or creates the database, sets up the connection and brings the schema up to date.
  static Result<Db> open(const std::filesystem::path& path);

  // Only for handing the freshly opened handle over, before anyone shares it.
  Db(Db&& other) noexcept
      : connection_(std::move(other.connection_)), speaker_labels_(std::move(other.speaker_labels_)) {}
  Db& operator=(Db&&) = delete;

  // Meetings.
  Result<std::optional<MeetingRow>> get_meeting(std::string_view id);
  Result<int64_t> count_meetings();
  Status insert_meeting(std::string_view id, int64_t started_at, std::string_view mic_path,
                        std::string_view sys_path, std::string_view status);
  Status insert_full_meeting(const MeetingRow& row);
  // An empty window title is stored as NULL.
  Status set_meeting_app(std::string_view id, std::string_view bundle_id, std::string_view app_name,
                         std::string_view window_title);
  Status update_meeting_end(std::string_view id, int64_t ended_at, std::string_view status);
  Status update_meeting_status(std::string_view id, std::string_view status);
  Status update_meeting_failed(std::string_view id, std::string_view error);
  Status update_meeting_paths(std::string_view id, std::string_view mic_path, std::string_view sys_path,
                              std::string_view status);
  Status set_meeting_window_path(std::string_view id, std::string_view window_path);
  Status set_meeting_summary(std::string_view id, std::string_view summary, std::string_view summary_source);
  // Sets the trimmed title only where none (or an empty one) is stored; whether a row changed.
  Result<bool> set_meeting_title_if_empty(std::string_view id, std::string_view title);
  // Any status, newest start first; a negative limit means all.
  Result<std::vector<MeetingRow>> list_recent_meetings(int64_t limit);
  // Every window_path that is neither NULL nor empty, any status.
  Result<std::vector<std::string>> all_window_paths();
  // Done meetings whose title, summary or a speaker label contains the query (case-insensitive), newest
  // first; stops once `limit` hits are collected (so a limit below 1 still gives the newest hit).
  Result<std::vector<MeetingSearchHit>> search_meetings(std::string_view query, int64_t limit);

 private:
  explicit Db(sqlite::Connection connection) : connection_(std::move(connection)) {}

  // Runs `work` on the connection under the mutex and puts `context` before its error.
  template <class Work>
  std::invoke_result_t<Work, sqlite::Connection&> locked(std::string_view context, Work&& work) {
    std::lock_guard lock(mutex_);
    return in_context(work(connection_), context);
  }

  std::mutex mutex_;
  // Everything below is used only under mutex_.
  sqlite::Connection connection_;
  SpeakerLabels speaker_labels_;
};

// The process's database, opened on the first call (from any thread; racing callers wait and get the same
// handle). Null when it could not be opened; it is never retried and never closed.
Db* try_db();

// Why try_db gives null: the whole context chain of the failure, which was also reported through
// log::report_fatal. Null while the database is open. Opens the database when nothing has yet.
const Error* open_error();

// Removes the window videos in `audio_folder` (top level, regular files named "<base>.window.mp4") whose file
// name no meeting's window_path ends in. Errors are logged or ignored; the sweep never fails.
void reclaim_orphan_videos(Db& db, const std::filesystem::path& audio_folder);

}  // namespace minutari::db
