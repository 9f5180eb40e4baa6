#pragma once

#include "core/db/meeting.hpp"
#include "core/db/segment.hpp"
#include "core/db/speaker_labels.hpp"
#include "core/db/sqlite.hpp"
#include "core/error.hpp"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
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

  // Transcript segments. Speaker labels are stored exactly as given; an absent one is NULL.
  // By start_ms; empty for a meeting without segments or without a row.
  Result<std::vector<SegmentRow>> list_segments(std::string_view meeting_id);
  // Labels (neither NULL nor empty) with the number of done meetings using each, most used first, equal
  // counts in byte order.
  Result<std::vector<SpeakerCount>> list_speakers();
  Result<int64_t> count_segments();
  // The new segment's id.
  Result<int64_t> insert_segment(std::string_view meeting_id, int64_t start_ms, int64_t end_ms,
                                 std::optional<std::string_view> speaker, std::string_view text);
  // Relabels the meeting's segments carrying `old_label`; merges with `new_label` where that is in use.
  Status rename_speaker(std::string_view meeting_id, std::string_view old_label, std::string_view new_label);
  // Meetings of any status with a segment labelled exactly `label`, newest first; a negative limit means all.
  Result<std::vector<MeetingRow>> meetings_with_speaker(std::string_view label, int64_t limit);
  // The number of segments deleted; their embeddings go with them, bookmarks lose only the reference.
  Result<uint64_t> delete_segments_for_meeting(std::string_view meeting_id);
  // A new transcript for the meeting, in one transaction: the old segments and the meeting's speaker
  // suggestions are deleted and `segments` inserted in order. On any failure nothing changes, so readers see
  // either the whole old transcript or the whole new one. Gives the number of old segments deleted.
  Result<uint64_t> replace_transcript(std::string_view meeting_id, std::span<const NewSegment> segments);

  // Full-text search over segment texts, in meetings of any status: newest meeting first, then by start_ms;
  // a negative limit means all. The query is an FTS5 expression; one FTS5 cannot parse is looked for as one
  // phrase of its words instead, and fails only when that fails too.
  Result<std::vector<SegmentSearchHit>> search_segments(std::string_view query, int64_t limit);

  // Sentence embeddings, one per segment whatever the model. Storing replaces the segment's earlier vector.
  Status insert_segment_embedding(int64_t segment_id, std::string_view model, std::span<const float> vector);
  Result<int64_t> count_embedded_segments(std::string_view model);
  // Segments without a vector of `model`, by id, at most `limit` (negative: all).
  Result<std::vector<UnembeddedSegment>> segment_ids_without_embedding(std::string_view model, int64_t limit);
  // Every stored vector of `model` as long as the query is scored by dot product; the hits scoring at least
  // `min_score`, best first (equal scores in scan order), at most `limit` (none when it is below 1). Stored
  // rows of another shape are skipped.
  Result<std::vector<SemanticSearchHit>> semantic_search(std::span<const float> query, std::string_view model,
                                                         int64_t limit, float min_score);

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
