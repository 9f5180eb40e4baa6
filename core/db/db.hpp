#pragma once

#include "core/db/annotations.hpp"
#include "core/db/bookmark.hpp"
#include "core/db/catalogue.hpp"
#include "core/db/meeting.hpp"
#include "core/db/meeting_work.hpp"
#include "core/db/segment.hpp"
#include "core/db/speaker_labels.hpp"
#include "core/db/sqlite.hpp"
#include "core/db/vector_matrix.hpp"
#include "core/error.hpp"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

namespace minutari::db {

constexpr std::string_view log_target = "minutari_core::db";
// How the cause of a failed search begins when the fault lies in the search text, not the library.
constexpr std::string_view unreadable_search_text = "unreadable search text";

// The meeting database: one connection behind a mutex. Every query is a method that holds the mutex for its
// whole work (no method calls another) and wraps any SQLite error in the operation's words ("insert meeting:
// UNIQUE constraint failed: meetings.id"). Methods that change rows by identifier succeed when no row
// matches; reads by identifier give none. The methods are defined in one file per concern.
class Db {
 public:
  // Opens or creates the database, sets up the connection and brings the schema up to date.
  static Result<Db> open(const std::filesystem::path& path);
  // Opens an existing database for reading only, as another process's writer keeps it: no schema change,
  // no repair, nothing created.
  static Result<Db> open_read_only(const std::filesystem::path& path);

  // Only for handing the freshly opened handle over, before anyone shares it.
  Db(Db&& other) noexcept
      : connection_(std::move(other.connection_)),
        speaker_labels_(std::move(other.speaker_labels_)),
        embeddings_(std::move(other.embeddings_)) {}
  Db& operator=(Db&&) = delete;

  // Runs `work`, which calls methods of this handle on the calling thread, as one transaction: other
  // threads' calls wait until it ends, and when `work` fails, every change it made is undone.
  template <class Work>
  Status all_or_nothing(Work&& work) {
    std::lock_guard lock(mutex_);
    auto transaction = sqlite::Transaction::begin(connection_);
    if (!transaction) return std::unexpected(std::move(transaction.error()).context("begin transaction"));
    if (Status done = work(); !done) return done;
    return in_context(transaction->commit(), "commit transaction");
  }

  // Whether the file this handle opened is no longer at its path: removed, or replaced by another file.
  bool file_moved();
  // A handle opened with open_read_only reads, from now on, the file that is at its path now: one put back
  // or put in the old one's place. Fails, keeping the old file, while nothing is there.
  Status reopen_read_only();

  // Starts a read of several queries on the calling thread that all see the database in one state, whatever
  // other connections commit meanwhile; other threads' calls wait until the same thread calls end_snapshot.
  // For reading: whatever is changed inside it is committed at its end. Ending it is refused on a thread
  // that did not begin it: that thread holds nothing to give back, and the snapshot stays its owner's.
  Status begin_snapshot();
  Status end_snapshot();

  // Meetings.
  // The meeting of that id, or none; a row that cannot be read fails, saying why.
  Result<std::optional<MeetingRow>> get_meeting(std::string_view id);
  // The meeting of that id as the lists read it: a row that cannot be read is left out as they leave it out,
  // so none is given for it.
  Result<std::optional<MeetingRow>> get_listed_meeting(std::string_view id);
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
  // Keeps the status: the error says why a saved meeting ended early.
  Status update_meeting_error(std::string_view id, std::string_view error);
  Status update_meeting_paths(std::string_view id, std::string_view mic_path, std::string_view sys_path,
                              std::string_view status);
  Status set_meeting_window_path(std::string_view id, std::string_view window_path);
  Status set_meeting_summary(std::string_view id, std::string_view summary, std::string_view summary_source);
  // Sets the trimmed title only where none (or an empty one) is stored; whether a row changed.
  Result<bool> set_meeting_title_if_empty(std::string_view id, std::string_view title);
  // Any status, newest start first; a negative limit means all.
  Result<std::vector<MeetingRow>> list_recent_meetings(int64_t limit);
  // Those of them that started from `from` to `to` (Unix seconds, both included).
  Result<std::vector<MeetingRow>> list_meetings_started(int64_t from, int64_t to, int64_t limit);
  // How many meetings of any status started from `from` to `to`: those list_meetings_started can read, so
  // that a row it leaves out is not counted either.
  Result<int64_t> count_meetings_started(int64_t from, int64_t to);
  // The stored lengths that still describe their meetings (track paths, start and end as they were measured),
  // of every meeting or of those given, with the stamps of the tracks they were measured from (whether those
  // files are still the same is the caller's to tell); none in a library no writer of them has opened.
  Result<std::vector<MeetingLength>> stored_lengths(std::optional<std::span<const std::string_view>> meeting_ids);
  // Keeps each length with its meeting's tracks and times as they are now, where start and end are still
  // those it was measured with; a meeting since deleted gets none.
  Status store_lengths(std::span<const MeasuredLength> lengths);
  // Every window_path that is neither NULL nor empty, any status.
  Result<std::vector<std::string>> all_window_paths();
  // Whether any meeting names `path` as its microphone or system track.
  Result<bool> names_track(std::string_view path);
  // Empties the library's meetings (with every row that belongs to them), folders and tags in one batch;
  // speaker colours, bookmark folders and the detection list stay. Errors carry no context of their own.
  Status clear_meetings_folders_and_tags();
  // Done meetings whose title, summary or a speaker label contains the query (case-insensitive), newest
  // first; stops once `limit` hits are collected (so a limit below 1 still gives the newest hit).
  Result<std::vector<MeetingSearchHit>> search_meetings(std::string_view query, int64_t limit);

  // Meetings an earlier run left unfinished ("preparing", "recording", "stopping", "finalizing"), oldest first.
  Result<std::vector<std::string>> unfinished_meeting_ids();
  // Empty notes for a meeting without any.
  Result<MeetingNotes> meeting_notes(std::string_view meeting_id);
  Status set_recovery_note(std::string_view meeting_id, std::string_view note);
  // Adds a line to the recovery note: something of the recording that was not saved the normal way. A meeting
  // without a row gets none.
  Status add_recording_note(std::string_view meeting_id, std::string_view note);
  // Puts `note` in place of the line `earlier` of those notes, where it stands; adds it where none does.
  Status replace_recording_note(std::string_view meeting_id, std::string_view earlier, std::string_view note);
  // None clears it. A meeting without a row gets none.
  Status set_transcribe_error(std::string_view meeting_id, std::optional<std::string_view> error);
  // The last failure of a follow_up_operation, or none to clear it after a success. A meeting without a row
  // gets none.
  Status set_follow_up_failure(std::string_view meeting_id, std::string_view operation,
                               std::optional<std::string_view> message);
  // In the order they were first stored.
  Result<std::vector<FollowUpFailure>> follow_up_failures(std::string_view meeting_id);
  // Work queued or running on a meeting, kept until it ends (pending_kind). A meeting without a row gets none;
  // deleting a meeting drops its jobs; one already kept is not added twice.
  Status add_pending_job(std::string_view meeting_id, std::string_view kind);
  Status remove_pending_job(std::string_view meeting_id, std::string_view kind);
  // In the order they were added.
  Result<std::vector<PendingJob>> pending_jobs();

  // The detection list: its rows come from the migrations; only the two switches change.
  Result<std::vector<MeetingAppRow>> list_meeting_apps(bool only_enabled);
  Result<std::optional<MeetingAppRow>> lookup_meeting_app(std::string_view bundle_id);
  Status set_meeting_app_enabled(std::string_view bundle_id, bool on);
  Status set_meeting_app_auto_record(std::string_view bundle_id, bool on);

  // Tags: names are trimmed when created, unique byte by byte, never deleted.
  // Per tag, the number of "done" meetings carrying it that meetings_with_tag can read, so that a row it leaves
  // out is not counted either; tags without any are absent.
  Result<std::vector<TagCount>> tag_counts();
  // The id of the tag of that (trimmed) name, created when missing; a blank name: "empty tag name".
  Result<int64_t> upsert_tag(std::string_view name);
  Result<std::vector<MeetingRow>> meetings_with_tag(int64_t tag_id, int64_t limit);
  // Tagging twice leaves one link.
  Status add_tag_to_meeting(std::string_view meeting_id, int64_t tag_id);
  Result<std::vector<TagRow>> list_tags_for_meeting(std::string_view meeting_id);
  // The tag stays even when no meeting carries it any more.
  Status remove_tag_from_meeting(std::string_view meeting_id, int64_t tag_id);
  Result<std::vector<TagRow>> list_tags();

  // Meeting folders and the meeting operations that go with them. Deleting a folder deletes its subtree and
  // leaves their meetings unfiled.
  // Refuses "cannot move a folder into itself" and "cannot move a folder into its own descendant".
  Status move_folder(int64_t id, std::optional<int64_t> parent_id);
  Result<std::vector<FolderRow>> list_folders();
  // A blank name: "empty folder name".
  Result<int64_t> create_folder(std::string_view name, std::optional<int64_t> parent_id);
  Status delete_folder(int64_t id);
  // "done" meetings filed directly in each folder, and under no folder id the unfiled ones: those
  // meetings_in_folder can read, so that a row it leaves out is not counted either.
  Result<std::vector<FolderCount>> folder_counts();
  // Stores the trimmed name, even when it is empty.
  Status rename_folder(int64_t id, std::string_view name);
  // The row as it was before the deletion (none when there was no such meeting); the caller removes its files.
  Result<std::optional<MeetingRow>> delete_meeting(std::string_view id);
  // Stores the title exactly as given.
  Status rename_meeting(std::string_view id, std::string_view title);
  // With a folder, the meetings of it and every folder below it; without, the unfiled ones. Newest first.
  Result<std::vector<MeetingRow>> meetings_in_folder(std::optional<int64_t> folder_id, int64_t limit);
  // Deletes the "failed" meetings newest first and gives them; the first failure stops the deletions and is
  // returned, those already deleted staying deleted.
  Result<std::vector<MeetingRow>> delete_failed_meetings();
  Status move_meeting_to_folder(std::string_view id, std::optional<int64_t> folder_id);
  Result<std::vector<MeetingRow>> list_meetings_by_status(std::string_view status);

  // Bookmarks and bookmark folders (a tree of its own). Deleting a folder deletes its subtree and leaves their
  // bookmarks unfiled.
  // Stores the trimmed quote with no note, created now; a blank quote: "empty bookmark quote".
  Result<int64_t> insert_bookmark(std::string_view meeting_id, std::optional<int64_t> segment_id, int64_t start_ms,
                                  std::optional<int64_t> char_start, std::optional<int64_t> char_end,
                                  std::optional<std::string_view> speaker, std::string_view quote,
                                  std::optional<int64_t> folder_id);
  Result<std::vector<BookmarkRow>> list_bookmarks(BookmarkFilter filter, BookmarkSort sort);
  // By position in the meeting, then id.
  Result<std::vector<BookmarkRow>> list_bookmarks_for_meeting(std::string_view meeting_id);
  Status move_bookmark(int64_t id, std::optional<int64_t> folder_id);
  // A note that is absent or blank removes the note.
  Status update_bookmark_note(int64_t id, std::optional<std::string_view> note);
  Status delete_bookmark(int64_t id);
  Result<int64_t> total_bookmark_count();
  Result<int64_t> unfiled_bookmark_count();
  // Bookmarks filed directly in each folder, and under no folder id the unfiled ones.
  Result<std::vector<FolderCount>> bookmark_folder_counts();
  Result<std::vector<BookmarkFolderRow>> list_bookmark_folders();
  // A blank name: "empty bookmark folder name".
  Result<int64_t> create_bookmark_folder(std::string_view name, std::optional<int64_t> parent_id);
  // Stores the trimmed name, even when it is empty.
  Status rename_bookmark_folder(int64_t id, std::string_view name);
  // Refuses "cannot move a folder into itself" and "cannot move a folder into its own descendant".
  Status move_bookmark_folder(int64_t id, std::optional<int64_t> parent_id);
  Status delete_bookmark_folder(int64_t id);

  // Transcript segments. Speaker labels are stored exactly as given; an absent one is NULL.
  // By start_ms; empty for a meeting without segments or without a row.
  Result<std::vector<SegmentRow>> list_segments(std::string_view meeting_id);
  // Labels (neither NULL nor empty) with the number of done meetings using each, most used first, equal
  // counts in byte order.
  Result<std::vector<SpeakerCount>> list_speakers();
  // The meeting's labels (neither NULL nor empty), each once, in the order they first speak.
  Result<std::vector<std::string>> meeting_speakers(std::string_view meeting_id);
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
  // phrase of its words instead, and fails only when that cannot be parsed either, with an error whose cause
  // begins with unreadable_search_text.
  Result<std::vector<SegmentSearchHit>> search_segments(std::string_view query, int64_t limit);
  // The segments of one meeting that the full-text query finds, in transcript order, each with the stretches
  // the index matched: those of its words, prefixes and phrases that made the segment a match. The query is
  // read as search_segments reads it.
  Result<std::vector<SegmentMarks>> search_marks(std::string_view meeting_id, std::string_view query);

  // Sentence embeddings, one per segment whatever the model. Storing replaces the segment's earlier vector.
  Status insert_segment_embedding(int64_t segment_id, std::string_view model, std::span<const float> vector);
  Result<int64_t> count_embedded_segments(std::string_view model);
  // Segments without a vector of `model` whose id is above `after_id`, by id, at most `limit` (negative: all).
  Result<std::vector<UnembeddedSegment>> segment_ids_without_embedding(std::string_view model, int64_t limit,
                                                                       int64_t after_id = 0);
  // Every stored vector of `model` as long as the query is scored by dot product; the hits scoring at least
  // `min_score`, best first (equal scores in scan order), at most `limit` (none when it is below 1). Stored
  // rows of another shape are skipped.
  Result<std::vector<SemanticSearchHit>> semantic_search(std::span<const float> query, std::string_view model,
                                                         int64_t limit, float min_score);

  // Meeting annotations: participants, action points, speaker colours, speaker and category suggestions.
  // Each replace_* runs in one transaction: the meeting's rows are deleted and the given ones inserted in
  // order; on any failure (a duplicate the table refuses) the meeting keeps its old rows.
  // Names by frames seen, most first, then byte order.
  Result<std::vector<std::string>> list_meeting_participants(std::string_view meeting_id);
  // Of two equal names the first is kept.
  Status replace_meeting_participants(std::string_view meeting_id, std::span<const Participant> participants);
  // In insertion order.
  Result<std::vector<ActionPointRow>> list_action_points(std::string_view meeting_id);
  // Action points not done yet, across meetings: the newest meeting's first, each meeting's in their order.
  Result<std::vector<ActionPointRow>> list_open_action_points(int64_t limit);
  Result<int64_t> insert_action_point(std::string_view meeting_id, std::string_view text,
                                      std::optional<std::string_view> assignee);
  Status mark_action_point_done(int64_t id, bool done);
  Status set_action_point_reminder_id(int64_t id, std::optional<std::string_view> reminder_id);
  // The number deleted.
  Result<uint64_t> clear_action_points_for_meeting(std::string_view meeting_id);
  // Stores the colour of the trimmed label, replacing an earlier one; a blank label is refused.
  Status set_speaker_color(std::string_view name, std::string_view color_hex);
  Status clear_speaker_color(std::string_view name);
  // By label, byte order.
  Result<std::vector<SpeakerColorRow>> list_speaker_colors();
  Result<std::optional<SpeakerSuggestionRow>> get_speaker_suggestion(int64_t id);
  // By old label, byte order.
  Result<std::vector<SpeakerSuggestionRow>> list_speaker_suggestions(std::string_view meeting_id, bool pending_only);
  // Replaces all of the meeting's speaker suggestions whatever their status; the new ones are pending.
  Status replace_speaker_suggestions(std::string_view meeting_id, std::span<const NewSpeakerSuggestion> suggestions);
  Status set_speaker_suggestion_status(int64_t id, std::string_view status);
  // The number deleted.
  Result<uint64_t> clear_speaker_suggestions_for_meeting(std::string_view meeting_id);
  Result<std::optional<CategorySuggestionRow>> get_category_suggestion(int64_t id);
  // Tags before folders, then by target name in byte order.
  Result<std::vector<CategorySuggestionRow>> list_category_suggestions(std::string_view meeting_id,
                                                                       bool pending_only);
  Status replace_category_suggestions(std::string_view meeting_id,
                                      std::span<const NewCategorySuggestion> suggestions);
  Status set_category_suggestion_status(int64_t id, std::string_view status);

 private:
  explicit Db(sqlite::Connection connection) : connection_(std::move(connection)) {}

  // Runs `work` on the connection under the mutex and puts `context` before its error.
  template <class Work>
  std::invoke_result_t<Work, sqlite::Connection&> locked(std::string_view context, Work&& work) {
    std::lock_guard lock(mutex_);
    return in_context(work(connection_), context);
  }

  // For work that words its own errors: several contexts under one hold, or plain refusals.
  template <class Work>
  std::invoke_result_t<Work, sqlite::Connection&> locked(Work&& work) {
    std::lock_guard lock(mutex_);
    return work(connection_);
  }

  // Re-entrant only so that all_or_nothing can hold it around the methods its work calls.
  std::recursive_mutex mutex_;
  // The thread whose snapshot holds mutex_, none without one: read without the mutex, which another thread's
  // snapshot may hold for as long as it lasts.
  std::atomic<std::thread::id> snapshot_thread_;
  // Everything below is used only under mutex_.
  sqlite::Connection connection_;
  SpeakerLabels speaker_labels_;
  EmbeddingMatrix embeddings_;
};

// Where Db::search_meetings's query finds itself in `text`: the same folding and the same substring test,
// every occurrence.
std::vector<TextSpan> meeting_search_marks(std::string_view text, std::string_view query);

// Makes this process a reader beside the application: its database, opened later, is opened with
// Db::open_read_only and none of the start-up repairs run. Only before anything has used the database.
void use_read_only_database();
// Whether this process only reads its database (use_read_only_database).
bool reads_only();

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
