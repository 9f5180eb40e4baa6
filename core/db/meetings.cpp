#include "core/db/db.hpp"
#include "core/db/lower_case.hpp"
#include "core/db/meeting_reader.hpp"
#include "core/text.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <tuple>

namespace minutari::db {
namespace {

constexpr std::array<std::string_view, 15> meeting_column_names{
    "id",      "started_at", "ended_at",       "app_bundle_id", "app_name",    "title",       "mic_path", "sys_path",
    "status",  "summary",    "summary_source", "error",         "folder_id",   "window_path", "window_title"};

// The fields of a meeting, each read from its column of meeting_column_names.
auto fields_of(MeetingRow& m) {
  return std::tie(m.id, m.started_at, m.ended_at, m.app_bundle_id, m.app_name, m.title, m.mic_path, m.sys_path,
                  m.status, m.summary, m.summary_source, m.error, m.folder_id, m.window_path, m.window_title);
}

// The names of meeting_column_names, each prefixed by `table` and a dot when one is given.
std::array<std::string, meeting_column_names.size()> qualified_meeting_columns(std::string_view table) {
  std::array<std::string, meeting_column_names.size()> columns;
  for (std::size_t index = 0; index < columns.size(); ++index) {
    if (!table.empty()) columns[index].append(table).append(".");
    columns[index] += meeting_column_names[index];
  }
  return columns;
}

bool contains(const std::optional<std::string>& text, std::string_view folded_query) {
  return text && search_folded(*text).find(folded_query) != std::string::npos;
}

Result<std::vector<MeetingSearchHit>> search(sqlite::Connection& connection, SpeakerLabels& speaker_labels,
                                             std::string_view lowered_query, int64_t limit) {
  auto speakers = speaker_labels.matching(connection, lowered_query);
  if (!speakers) return std::unexpected(std::move(speakers.error()));
  // "+status" keeps SQLite on the started_at index: rows come newest first without sorting every done
  // meeting, and reading stops at the limit.
  std::vector<MeetingSearchHit> hits;
  auto read = connection.each_readable_row(
      "SELECT " + meeting_columns() + " FROM meetings WHERE " + status_in("+status", {"'done'"}) +
          " ORDER BY started_at DESC",
      read_meeting,
      [&](MeetingRow&& meeting) {
        MeetingSearchHit hit;
        hit.meeting = std::move(meeting);
        hit.matched_title = contains(hit.meeting.title, lowered_query);
        hit.matched_summary = contains(hit.meeting.summary, lowered_query);
        if (auto labels = speakers->find(hit.meeting.id); labels != speakers->end()) {
          hit.matched_speakers.assign(labels->second.begin(), labels->second.end());
          std::ranges::sort(hit.matched_speakers);
        }
        if (!hit.matched_title && !hit.matched_summary && hit.matched_speakers.empty()) return true;
        hits.push_back(std::move(hit));
        // Tested after adding, so a limit below 1 still gives the newest hit.
        return std::cmp_less(hits.size(), limit);
      });
  if (!read) return std::unexpected(std::move(read.error()));
  return hits;
}

}  // namespace

std::string status_in(std::string_view column, std::initializer_list<std::string_view> statuses) {
  std::string condition = std::string(column) + " IN (";
  std::string_view separator;
  for (const std::string_view status : statuses) {
    condition.append(separator).append(status).append(", CAST(").append(status).append(" AS BLOB)");
    separator = ", ";
  }
  return condition + ")";
}

std::string meeting_columns(std::string_view table) {
  std::string columns;
  for (const auto& column : qualified_meeting_columns(table)) {
    if (!columns.empty()) columns += ", ";
    columns += column;
  }
  return columns;
}

std::string readable_meeting(std::string_view table) {
  const auto columns = qualified_meeting_columns(table);
  std::array<std::string_view, meeting_column_names.size()> names;
  std::ranges::copy(columns, names.begin());
  MeetingRow m;
  return std::apply([&](const auto&... fields) { return sqlite::readable_where(std::span(names), fields...); },
                    fields_of(m));
}

Result<MeetingRow> read_meeting(const sqlite::Statement& row) {
  MeetingRow m;
  auto read = std::apply([&](auto&... fields) { return row.read(fields...); }, fields_of(m));
  if (!read) return std::unexpected(std::move(read.error()));
  return m;
}

namespace {

std::string meeting_by_id_sql() { return "SELECT " + meeting_columns() + " FROM meetings WHERE id = ?1"; }

}  // namespace

Result<std::optional<MeetingRow>> select_meeting(sqlite::Connection& connection, std::string_view id) {
  return connection.query_optional(meeting_by_id_sql(), read_meeting, id);
}

Result<std::optional<MeetingRow>> Db::get_meeting(std::string_view id) {
  return locked("get meeting", [&](sqlite::Connection& c) { return select_meeting(c, id); });
}

Result<std::optional<MeetingRow>> Db::get_listed_meeting(std::string_view id) {
  return locked("get meeting", [&](sqlite::Connection& c) -> Result<std::optional<MeetingRow>> {
    auto rows = c.query_readable(meeting_by_id_sql(), read_meeting, id);
    if (!rows) return std::unexpected(std::move(rows.error()));
    if (rows->empty()) return std::nullopt;
    return std::move(rows->front());
  });
}

Result<int64_t> Db::count_meetings() {
  return locked("count meetings",
                [](sqlite::Connection& c) { return c.query_value<int64_t>("SELECT COUNT(*) FROM meetings"); });
}

Status Db::insert_meeting(std::string_view id, int64_t started_at, std::string_view mic_path,
                          std::string_view sys_path, std::string_view status) {
  return locked("insert meeting", [&](sqlite::Connection& c) {
    return c.execute("INSERT INTO meetings (id, started_at, mic_path, sys_path, status) VALUES (?1, ?2, ?3, ?4, ?5)",
                     id, started_at, mic_path, sys_path, status);
  });
}

Status Db::insert_full_meeting(const MeetingRow& row) {
  return locked("insert full meeting", [&](sqlite::Connection& c) {
    return c.execute("INSERT INTO meetings (" + meeting_columns() +
                         ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)",
                     row.id, row.started_at, row.ended_at, row.app_bundle_id, row.app_name, row.title, row.mic_path,
                     row.sys_path, row.status, row.summary, row.summary_source, row.error, row.folder_id,
                     row.window_path, row.window_title);
  });
}

Status Db::set_meeting_app(std::string_view id, std::string_view bundle_id, std::string_view app_name,
                           std::string_view window_title) {
  return locked("set meeting app", [&](sqlite::Connection& c) {
    return c.execute(
        "UPDATE meetings SET app_bundle_id = ?2, app_name = ?3, window_title = NULLIF(?4, '') WHERE id = ?1", id,
        bundle_id, app_name, window_title);
  });
}

Status Db::update_meeting_end(std::string_view id, int64_t ended_at, std::string_view status) {
  return locked("update meeting end", [&](sqlite::Connection& c) {
    return c.execute("UPDATE meetings SET ended_at = ?2, status = ?3 WHERE id = ?1", id, ended_at, status);
  });
}

Status Db::update_meeting_status(std::string_view id, std::string_view status) {
  return locked("update meeting status", [&](sqlite::Connection& c) {
    return c.execute("UPDATE meetings SET status = ?2 WHERE id = ?1", id, status);
  });
}

Status Db::update_meeting_error(std::string_view id, std::string_view error) {
  return locked("update meeting error", [&](sqlite::Connection& c) {
    return c.execute("UPDATE meetings SET error = ?2 WHERE id = ?1", id, error);
  });
}

Status Db::update_meeting_failed(std::string_view id, std::string_view error) {
  return locked("update meeting failed", [&](sqlite::Connection& c) {
    return c.execute("UPDATE meetings SET status = 'failed', error = ?2 WHERE id = ?1", id, error);
  });
}

Status Db::update_meeting_paths(std::string_view id, std::string_view mic_path, std::string_view sys_path,
                                std::string_view status) {
  return locked("update meeting paths", [&](sqlite::Connection& c) {
    return c.execute("UPDATE meetings SET mic_path = ?2, sys_path = ?3, status = ?4 WHERE id = ?1", id, mic_path,
                     sys_path, status);
  });
}

Status Db::set_meeting_window_path(std::string_view id, std::string_view window_path) {
  return locked("set meeting window path", [&](sqlite::Connection& c) {
    return c.execute("UPDATE meetings SET window_path = ?2 WHERE id = ?1", id, window_path);
  });
}

Status Db::set_meeting_summary(std::string_view id, std::string_view summary, std::string_view summary_source) {
  return locked("set meeting summary", [&](sqlite::Connection& c) {
    return c.execute("UPDATE meetings SET summary = ?2, summary_source = ?3 WHERE id = ?1", id, summary,
                     summary_source);
  });
}

Result<bool> Db::set_meeting_title_if_empty(std::string_view id, std::string_view title) {
  const std::string trimmed = text::trim_white_space(title);
  if (trimmed.empty()) return false;
  return locked("set meeting title if empty", [&](sqlite::Connection& c) -> Result<bool> {
    // A title already set, even to white space only, is the user's and stays.
    auto changed = c.execute_changes(
        "UPDATE meetings SET title = ?2 WHERE id = ?1 AND (title IS NULL OR title = '')", id, trimmed);
    if (!changed) return std::unexpected(std::move(changed.error()));
    return *changed > 0;
  });
}

Result<std::vector<MeetingRow>> Db::list_recent_meetings(int64_t limit) {
  return list_meetings_started(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), limit);
}

Result<std::vector<MeetingRow>> Db::list_meetings_started(int64_t from, int64_t to, int64_t limit) {
  return locked("list recent meetings", [&](sqlite::Connection& c) {
    return c.query_readable("SELECT " + meeting_columns() +
                                " FROM meetings WHERE started_at BETWEEN ?1 AND ?2 ORDER BY started_at DESC LIMIT ?3",
                            read_meeting, from, to, limit);
  });
}

// Counted in SQL, the rows read_meeting cannot read left out unread: reading every row of a library of 10,000
// meetings to count them made a listing ten times slower.
Result<int64_t> Db::count_meetings_started(int64_t from, int64_t to) {
  static const std::string sql =
      "SELECT COUNT(*) FROM meetings WHERE started_at BETWEEN ?1 AND ?2 AND " + readable_meeting();
  return locked("count meetings", [&](sqlite::Connection& c) { return c.query_value<int64_t>(sql, from, to); });
}

Result<bool> Db::names_track(std::string_view path) {
  return locked("look up track", [&](sqlite::Connection& c) {
    return c.query_value<bool>("SELECT EXISTS (SELECT 1 FROM meetings WHERE mic_path = ?1 OR sys_path = ?1)", path);
  });
}

Result<std::vector<std::string>> Db::all_window_paths() {
  return locked("select window paths", [](sqlite::Connection& c) {
    return c.query("SELECT window_path FROM meetings WHERE window_path IS NOT NULL AND window_path <> ''",
                   sqlite::first_column<std::string>);
  });
}

Status Db::clear_meetings_folders_and_tags() {
  return locked([](sqlite::Connection& c) {
    return c.execute_batch("DELETE FROM meetings; DELETE FROM folders; DELETE FROM tags;");
  });
}

namespace {

std::string folded_meeting_query(std::string_view query) { return search_folded(text::trim_white_space(query)); }

}  // namespace

std::vector<TextSpan> meeting_search_marks(std::string_view text, std::string_view query) {
  return folded_occurrences(text, folded_meeting_query(query));
}

Result<std::vector<MeetingSearchHit>> Db::search_meetings(std::string_view query, int64_t limit) {
  const std::string lowered_query = folded_meeting_query(query);
  if (lowered_query.empty()) return {};
  return locked("search meetings",
                [&](sqlite::Connection& c) { return search(c, speaker_labels_, lowered_query, limit); });
}

}  // namespace minutari::db
