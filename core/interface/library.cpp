#include "core/interface/library.hpp"

#include "core/interface/meeting_lengths.hpp"
#include "core/interface/with_db.hpp"

#include <fmt/format.h>

namespace minutari::interface {

namespace {

std::optional<int64_t> absent_if_negative(int64_t value) { return value >= 0 ? std::optional(value) : std::nullopt; }

std::optional<std::string_view> absent_if_empty(std::string_view text) {
  return text.empty() ? std::nullopt : std::optional(text);
}

db::BookmarkFilter bookmark_filter(int64_t code) {
  if (code == -1) return db::BookmarkFilter::all();
  if (code == -2) return db::BookmarkFilter::unfiled();
  return db::BookmarkFilter::folder(code);
}

db::BookmarkSort bookmark_sort(int64_t code) {
  const auto unsigned_code = static_cast<uint64_t>(code);
  return unsigned_code <= 3 ? static_cast<db::BookmarkSort>(unsigned_code) : db::BookmarkSort::newest;
}

// The meetings a read gave, their lengths noted on the way (know_lengths).
Result<std::vector<db::MeetingRow>> with_lengths(db::Db& db, Result<std::vector<db::MeetingRow>> rows) {
  if (rows) know_lengths(db, *rows);
  return rows;
}

// A search of a text within the limit; a longer one is refused before the index sees it.
template <class Search>
auto search_within_limit(std::string_view query, Search search) {
  if (query.size() > search_text_limit_bytes) {
    note_read_failure(Error(fmt::format("{}: {} bytes, at most {}", search_text_too_long, query.size(),
                                        search_text_limit_bytes)));
    return decltype(read_or_empty(search)){};
  }
  return read_or_empty(search);
}

}  // namespace

std::vector<db::MeetingRow> library_list_meetings(int64_t limit) {
  return read_or_empty([&](db::Db& db) { return with_lengths(db, db.list_recent_meetings(limit)); });
}

int64_t library_count_meetings_started(int64_t from, int64_t to) {
  return read_or_empty([&](db::Db& db) { return db.count_meetings_started(from, to); });
}

std::vector<db::MeetingRow> library_list_meetings_started(int64_t from, int64_t to, int64_t limit) {
  return read_or_empty([&](db::Db& db) { return with_lengths(db, db.list_meetings_started(from, to, limit)); });
}

std::optional<db::MeetingRow> library_get_meeting(std::string_view meeting_id) {
  return read_or_empty([&](db::Db& db) {
    auto row = db.get_listed_meeting(meeting_id);
    if (row && *row) know_lengths(db, {**row});
    return row;
  });
}

int64_t library_meeting_folder_id(std::string_view meeting_id) {
  const auto meeting = library_get_meeting(meeting_id);
  return meeting ? meeting->folder_id.value_or(0) : 0;
}

std::vector<db::MeetingRow> library_meetings_in_folder(int64_t folder_id, int64_t limit) {
  return read_or_empty([&](db::Db& db) { return with_lengths(db, db.meetings_in_folder(folder_or_none(folder_id), limit)); });
}

std::vector<db::MeetingRow> library_meetings_with_tag(int64_t tag_id, int64_t limit) {
  return read_or_empty([&](db::Db& db) { return with_lengths(db, db.meetings_with_tag(tag_id, limit)); });
}

std::vector<db::MeetingRow> library_meetings_with_speaker(std::string_view speaker, int64_t limit) {
  return read_or_empty([&](db::Db& db) { return with_lengths(db, db.meetings_with_speaker(speaker, limit)); });
}

std::vector<db::SegmentRow> library_list_segments(std::string_view meeting_id) {
  return read_or_empty([&](db::Db& db) { return db.list_segments(meeting_id); });
}

std::vector<db::SegmentSearchHit> library_search(std::string_view query, int64_t limit) {
  return search_within_limit(query, [&](db::Db& db) { return db.search_segments(query, limit); });
}

std::vector<db::MeetingSearchHit> library_search_meetings(std::string_view query, int64_t limit) {
  return search_within_limit(query, [&](db::Db& db) {
    auto hits = db.search_meetings(query, limit);
    if (hits) {
      std::vector<db::MeetingRow> rows;
      rows.reserve(hits->size());
      for (const auto& hit : *hits) rows.push_back(hit.meeting);
      know_lengths(db, rows);
    }
    return hits;
  });
}

std::vector<SegmentMark> library_search_marks(std::string_view meeting_id, std::string_view query) {
  std::vector<SegmentMark> marks;
  for (auto& segment : search_within_limit(query, [&](db::Db& db) { return db.search_marks(meeting_id, query); })) {
    for (const db::TextSpan& span : segment.spans) marks.push_back({segment.segment_id, span});
  }
  return marks;
}

std::vector<db::TextSpan> library_search_text_marks(std::string_view query, std::string_view searched) {
  return db::meeting_search_marks(searched, query);
}

std::string library_meeting_participants(std::string_view meeting_id) {
  auto names = read_or_empty([&](db::Db& db) { return db.list_meeting_participants(meeting_id); });
  return fmt::format("{}", fmt::join(names, "\n"));
}

int64_t library_failed_count() {
  auto failed = read_or_empty([](db::Db& db) { return db.list_meetings_by_status(db::meeting_status::failed); });
  return static_cast<int64_t>(failed.size());
}

std::vector<db::FolderCount> library_folder_counts() {
  return read_or_empty([](db::Db& db) { return db.folder_counts(); });
}

std::vector<db::TagCount> library_tag_counts() {
  return read_or_empty([](db::Db& db) { return db.tag_counts(); });
}

std::vector<db::SpeakerCount> library_list_speakers() {
  return read_or_empty([](db::Db& db) { return db.list_speakers(); });
}

std::vector<std::string> library_meeting_speakers(std::string_view meeting_id) {
  return read_or_empty([&](db::Db& db) { return db.meeting_speakers(meeting_id); });
}

std::vector<db::FolderRow> library_list_folders() {
  return read_or_empty([](db::Db& db) { return db.list_folders(); });
}

CoreResult library_create_folder(std::string_view name, int64_t parent_id) {
  return create([&](db::Db& db) { return db.create_folder(name, folder_or_none(parent_id)); });
}

CoreResult library_rename_folder(int64_t folder_id, std::string_view name) {
  return change([&](db::Db& db) { return db.rename_folder(folder_id, name); });
}

CoreResult library_move_folder(int64_t folder_id, int64_t parent_id) {
  return change([&](db::Db& db) { return db.move_folder(folder_id, folder_or_none(parent_id)); });
}

CoreResult library_delete_folder(int64_t folder_id) {
  return change([&](db::Db& db) { return db.delete_folder(folder_id); });
}

CoreResult library_move_meeting_to_folder(std::string_view meeting_id, int64_t folder_id) {
  return change([&](db::Db& db) { return db.move_meeting_to_folder(meeting_id, folder_or_none(folder_id)); });
}

std::vector<db::FolderRow> library_list_bookmark_folders() {
  return read_or_empty([](db::Db& db) { return db.list_bookmark_folders(); });
}

CoreResult library_create_bookmark_folder(std::string_view name, int64_t parent_id) {
  return create([&](db::Db& db) { return db.create_bookmark_folder(name, folder_or_none(parent_id)); });
}

CoreResult library_rename_bookmark_folder(int64_t folder_id, std::string_view name) {
  return change([&](db::Db& db) { return db.rename_bookmark_folder(folder_id, name); });
}

CoreResult library_move_bookmark_folder(int64_t folder_id, int64_t parent_id) {
  return change([&](db::Db& db) { return db.move_bookmark_folder(folder_id, folder_or_none(parent_id)); });
}

CoreResult library_delete_bookmark_folder(int64_t folder_id) {
  return change([&](db::Db& db) { return db.delete_bookmark_folder(folder_id); });
}

std::vector<db::FolderCount> library_bookmark_folder_counts() {
  return read_or_empty([](db::Db& db) { return db.bookmark_folder_counts(); });
}

CoreResult library_add_bookmark(std::string_view meeting_id, int64_t segment_id, int64_t start_ms,
                                int64_t char_start, int64_t char_end, std::string_view speaker,
                                std::string_view quote, int64_t folder_id) {
  return create([&](db::Db& db) {
    return db.insert_bookmark(meeting_id, absent_if_negative(segment_id), start_ms, absent_if_negative(char_start),
                              absent_if_negative(char_end), absent_if_empty(speaker), quote,
                              folder_or_none(folder_id));
  });
}

CoreResult library_delete_bookmark(int64_t bookmark_id) {
  return change([&](db::Db& db) { return db.delete_bookmark(bookmark_id); });
}

CoreResult library_move_bookmark(int64_t bookmark_id, int64_t folder_id) {
  return change([&](db::Db& db) { return db.move_bookmark(bookmark_id, folder_or_none(folder_id)); });
}

CoreResult library_update_bookmark_note(int64_t bookmark_id, std::string_view note) {
  return change([&](db::Db& db) { return db.update_bookmark_note(bookmark_id, absent_if_empty(note)); });
}

std::vector<db::BookmarkRow> library_list_bookmarks(int64_t folder_filter, int64_t sort) {
  return read_or_empty(
      [&](db::Db& db) { return db.list_bookmarks(bookmark_filter(folder_filter), bookmark_sort(sort)); });
}

std::vector<db::BookmarkRow> library_list_bookmarks_for_meeting(std::string_view meeting_id) {
  return read_or_empty([&](db::Db& db) { return db.list_bookmarks_for_meeting(meeting_id); });
}

int64_t library_total_bookmark_count() {
  return read_or_empty([](db::Db& db) { return db.total_bookmark_count(); });
}

int64_t library_unfiled_bookmark_count() {
  return read_or_empty([](db::Db& db) { return db.unfiled_bookmark_count(); });
}

std::vector<db::TagRow> library_list_tags() {
  return read_or_empty([](db::Db& db) { return db.list_tags(); });
}

std::vector<db::TagRow> library_list_tags_for_meeting(std::string_view meeting_id) {
  return read_or_empty([&](db::Db& db) { return db.list_tags_for_meeting(meeting_id); });
}

CoreResult library_add_tag(std::string_view meeting_id, std::string_view name) {
  // Two steps, each under its own hold of the database: a tag created by the first stays if the second fails.
  return create([&](db::Db& db) -> Result<int64_t> {
    auto tag = db.upsert_tag(name);
    if (!tag) return tag;
    if (auto linked = db.add_tag_to_meeting(meeting_id, *tag); !linked) return std::unexpected(linked.error());
    return tag;
  });
}

CoreResult library_remove_tag(std::string_view meeting_id, int64_t tag_id) {
  return change([&](db::Db& db) { return db.remove_tag_from_meeting(meeting_id, tag_id); });
}

CoreResult library_rename_speaker(std::string_view meeting_id, std::string_view old_label, std::string_view new_name) {
  return change([&](db::Db& db) { return db.rename_speaker(meeting_id, old_label, new_name); });
}

std::vector<db::SpeakerColorRow> library_list_speaker_colors() {
  return read_or_empty([](db::Db& db) { return db.list_speaker_colors(); });
}

CoreResult library_set_speaker_color(std::string_view name, std::string_view color_hex) {
  return change([&](db::Db& db) { return db.set_speaker_color(name, color_hex); });
}

CoreResult library_clear_speaker_color(std::string_view name) {
  return change([&](db::Db& db) { return db.clear_speaker_color(name); });
}

std::vector<db::SpeakerSuggestionRow> library_list_speaker_suggestions(std::string_view meeting_id) {
  return read_or_empty([&](db::Db& db) { return db.list_speaker_suggestions(meeting_id, true); });
}

CoreResult library_dismiss_speaker_suggestion(int64_t suggestion_id) {
  return change([&](db::Db& db) {
    return db.set_speaker_suggestion_status(suggestion_id, db::suggestion_status::dismissed);
  });
}

std::vector<db::CategorySuggestionRow> library_list_category_suggestions(std::string_view meeting_id) {
  return read_or_empty([&](db::Db& db) { return db.list_category_suggestions(meeting_id, true); });
}

CoreResult library_dismiss_category_suggestion(int64_t suggestion_id) {
  return change([&](db::Db& db) {
    return db.set_category_suggestion_status(suggestion_id, db::suggestion_status::dismissed);
  });
}

std::vector<db::ActionPointRow> library_list_action_points(std::string_view meeting_id) {
  return read_or_empty([&](db::Db& db) { return db.list_action_points(meeting_id); });
}

std::vector<db::ActionPointRow> library_list_open_action_points(int64_t limit) {
  return read_or_empty([&](db::Db& db) { return db.list_open_action_points(limit); });
}

CoreResult library_action_point_set_done(int64_t action_point_id, bool done) {
  return change([&](db::Db& db) { return db.mark_action_point_done(action_point_id, done); });
}

CoreResult library_action_point_set_reminder(int64_t action_point_id, std::string_view reminder_id) {
  return change(
      [&](db::Db& db) { return db.set_action_point_reminder_id(action_point_id, absent_if_empty(reminder_id)); });
}

CoreResult library_rename_meeting(std::string_view meeting_id, std::string_view title) {
  return change([&](db::Db& db) { return db.rename_meeting(meeting_id, title); });
}

CoreResult library_set_meeting_app(std::string_view meeting_id, std::string_view bundle_id, std::string_view app_name,
                                   std::string_view window_title) {
  return change([&](db::Db& db) { return db.set_meeting_app(meeting_id, bundle_id, app_name, window_title); });
}

CoreResult library_set_window_path(std::string_view meeting_id, std::string_view window_path) {
  return change([&](db::Db& db) { return db.set_meeting_window_path(meeting_id, window_path); });
}

CoreResult library_add_recording_note(std::string_view meeting_id, std::string_view note) {
  return change([&](db::Db& db) { return db.add_recording_note(meeting_id, note); });
}

CoreResult library_replace_recording_note(std::string_view meeting_id, std::string_view earlier, std::string_view note) {
  return change([&](db::Db& db) { return db.replace_recording_note(meeting_id, earlier, note); });
}

}  // namespace minutari::interface
