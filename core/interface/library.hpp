#pragma once

#include "core/db/db.hpp"
#include "core/interface/core_result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The library as the application reads and organises it. Lists drop their errors and come back empty, as
// they do without a database; changing calls answer "db unavailable" then. Folder and parent ids of 0 or
// less mean no folder; a limit below 0 means all.
namespace minutari::interface {

std::vector<db::MeetingRow> library_list_meetings(int64_t limit);
// The meetings that started from `from` to `to` (Unix seconds, both included): how many, and the first
// `limit`, newest first. A reader that shows a page of a large library reads and measures that page alone.
int64_t library_count_meetings_started(int64_t from, int64_t to);
std::vector<db::MeetingRow> library_list_meetings_started(int64_t from, int64_t to, int64_t limit);
// None also for a row that cannot be read, which every list leaves out too.
std::optional<db::MeetingRow> library_get_meeting(std::string_view meeting_id);
// The folder the meeting is filed in; 0 for none, or for no such meeting.
int64_t library_meeting_folder_id(std::string_view meeting_id);
std::vector<db::MeetingRow> library_meetings_in_folder(int64_t folder_id, int64_t limit);
std::vector<db::MeetingRow> library_meetings_with_tag(int64_t tag_id, int64_t limit);
std::vector<db::MeetingRow> library_meetings_with_speaker(std::string_view speaker, int64_t limit);
std::vector<db::SegmentRow> library_list_segments(std::string_view meeting_id);
// The longest search text, in bytes of UTF-8, that the two searches below take. The full-text index parses
// a query in time that grows faster than its length, and no read budget stops that parsing: a longer text is
// refused with an empty list, and library_take_read_error says "search text too long: " and the two lengths.
constexpr std::size_t search_text_limit_bytes = 4096;
constexpr std::string_view search_text_too_long = "search text too long";
std::vector<db::SegmentSearchHit> library_search(std::string_view query, int64_t limit);
std::vector<db::MeetingSearchHit> library_search_meetings(std::string_view query, int64_t limit);

// One stretch of a segment's text that a full-text query matched.
struct SegmentMark {
  int64_t segment_id = 0;
  db::TextSpan span;
};
// Every stretch that library_search's query matches in one meeting's transcript, segment by segment in
// transcript order; empty on every failure, and for a text past search_text_limit_bytes as library_search.
std::vector<SegmentMark> library_search_marks(std::string_view meeting_id, std::string_view query);
// Where library_search_meetings's query finds itself in `searched` (a title or summary it matched).
std::vector<db::TextSpan> library_search_text_marks(std::string_view query, std::string_view searched);
// Names joined by "\n", most often seen first.
std::string library_meeting_participants(std::string_view meeting_id);
int64_t library_failed_count();
std::vector<db::FolderCount> library_folder_counts();
std::vector<db::TagCount> library_tag_counts();
std::vector<db::SpeakerCount> library_list_speakers();
// The meeting's speaker labels, each once, in the order they first speak; empty when it cannot be read.
std::vector<std::string> library_meeting_speakers(std::string_view meeting_id);

std::vector<db::FolderRow> library_list_folders();
// Payload: the new folder's id.
CoreResult library_create_folder(std::string_view name, int64_t parent_id);
CoreResult library_rename_folder(int64_t folder_id, std::string_view name);
CoreResult library_move_folder(int64_t folder_id, int64_t parent_id);
CoreResult library_delete_folder(int64_t folder_id);
CoreResult library_move_meeting_to_folder(std::string_view meeting_id, int64_t folder_id);

std::vector<db::FolderRow> library_list_bookmark_folders();
// Payload: the new folder's id.
CoreResult library_create_bookmark_folder(std::string_view name, int64_t parent_id);
CoreResult library_rename_bookmark_folder(int64_t folder_id, std::string_view name);
CoreResult library_move_bookmark_folder(int64_t folder_id, int64_t parent_id);
CoreResult library_delete_bookmark_folder(int64_t folder_id);
std::vector<db::FolderCount> library_bookmark_folder_counts();
// Negative segment id and character offsets, an empty speaker: absent. Payload: the new bookmark's id.
CoreResult library_add_bookmark(std::string_view meeting_id, int64_t segment_id, int64_t start_ms,
                                int64_t char_start, int64_t char_end, std::string_view speaker,
                                std::string_view quote, int64_t folder_id);
CoreResult library_delete_bookmark(int64_t bookmark_id);
CoreResult library_move_bookmark(int64_t bookmark_id, int64_t folder_id);
// An empty or blank note removes it.
CoreResult library_update_bookmark_note(int64_t bookmark_id, std::string_view note);
// Filter -1: all, -2: unfiled, else that folder. Sort codes 0..3; any other sorts as 0.
std::vector<db::BookmarkRow> library_list_bookmarks(int64_t folder_filter, int64_t sort);
std::vector<db::BookmarkRow> library_list_bookmarks_for_meeting(std::string_view meeting_id);
int64_t library_total_bookmark_count();
int64_t library_unfiled_bookmark_count();

std::vector<db::TagRow> library_list_tags();
std::vector<db::TagRow> library_list_tags_for_meeting(std::string_view meeting_id);
// Creates the tag when missing, then links it. Payload: the tag's id.
CoreResult library_add_tag(std::string_view meeting_id, std::string_view name);
CoreResult library_remove_tag(std::string_view meeting_id, int64_t tag_id);

CoreResult library_rename_speaker(std::string_view meeting_id, std::string_view old_label, std::string_view new_name);
std::vector<db::SpeakerColorRow> library_list_speaker_colors();
CoreResult library_set_speaker_color(std::string_view name, std::string_view color_hex);
CoreResult library_clear_speaker_color(std::string_view name);

// Pending suggestions only.
std::vector<db::SpeakerSuggestionRow> library_list_speaker_suggestions(std::string_view meeting_id);
CoreResult library_dismiss_speaker_suggestion(int64_t suggestion_id);
std::vector<db::CategorySuggestionRow> library_list_category_suggestions(std::string_view meeting_id);
CoreResult library_dismiss_category_suggestion(int64_t suggestion_id);

std::vector<db::ActionPointRow> library_list_action_points(std::string_view meeting_id);
// A negative limit means all.
std::vector<db::ActionPointRow> library_list_open_action_points(int64_t limit);
CoreResult library_action_point_set_done(int64_t action_point_id, bool done);
// An empty id removes the reminder.
CoreResult library_action_point_set_reminder(int64_t action_point_id, std::string_view reminder_id);

CoreResult library_rename_meeting(std::string_view meeting_id, std::string_view title);
// An empty window title is stored as none.
CoreResult library_set_meeting_app(std::string_view meeting_id, std::string_view bundle_id,
                                   std::string_view app_name, std::string_view window_title);
CoreResult library_set_window_path(std::string_view meeting_id, std::string_view window_path);
// Adds `note` to what the meeting's detail says of how its recording was saved (library_recovery_note).
CoreResult library_add_recording_note(std::string_view meeting_id, std::string_view note);
// Puts `note` in place of the line `earlier` of those notes, which a later account of the recording corrected;
// adds it where that line is not there.
CoreResult library_replace_recording_note(std::string_view meeting_id, std::string_view earlier, std::string_view note);

}  // namespace minutari::interface
