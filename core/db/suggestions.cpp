#include "core/db/batch_writes.hpp"
#include "core/db/db.hpp"

namespace minutari::db {
namespace {

constexpr std::string_view speaker_columns =
    "SELECT id, meeting_id, old_label, suggested_name, confidence, evidence, status FROM speaker_suggestions ";
constexpr std::string_view category_columns =
    "SELECT id, meeting_id, kind, target_id, target_name, confidence, status FROM category_suggestions ";

Result<SpeakerSuggestionRow> read_speaker_suggestion(const sqlite::Statement& row) {
  SpeakerSuggestionRow s;
  if (auto read = row.read(s.id, s.meeting_id, s.old_label, s.suggested_name, s.confidence, s.evidence, s.status);
      !read) {
    return std::unexpected(std::move(read.error()));
  }
  return s;
}

Result<CategorySuggestionRow> read_category_suggestion(const sqlite::Statement& row) {
  CategorySuggestionRow s;
  if (auto read = row.read(s.id, s.meeting_id, s.kind, s.target_id, s.target_name, s.confidence, s.status); !read) {
    return std::unexpected(std::move(read.error()));
  }
  return s;
}

// The selection of a meeting's suggestions, all of them or only the pending ones.
std::string of_meeting(bool pending_only) {
  return pending_only ? "WHERE meeting_id = ?1 AND status = 'pending' " : "WHERE meeting_id = ?1 ";
}

}  // namespace

Result<std::optional<SpeakerSuggestionRow>> Db::get_speaker_suggestion(int64_t id) {
  return locked("get speaker suggestion", [&](sqlite::Connection& c) {
    return c.query_optional(std::string(speaker_columns) + "WHERE id = ?1", read_speaker_suggestion, id);
  });
}

Result<std::vector<SpeakerSuggestionRow>> Db::list_speaker_suggestions(std::string_view meeting_id, bool pending_only) {
  return locked("list speaker suggestions", [&](sqlite::Connection& c) {
    return c.query(std::string(speaker_columns) + of_meeting(pending_only) + "ORDER BY old_label",
                   read_speaker_suggestion, meeting_id);
  });
}

Status Db::replace_speaker_suggestions(std::string_view meeting_id,
                                       std::span<const NewSpeakerSuggestion> suggestions) {
  return locked("replace speaker suggestions", [&](sqlite::Connection& c) {
    return replace_meeting_rows(
        c, meeting_id, "DELETE FROM speaker_suggestions WHERE meeting_id = ?1",
        "INSERT INTO speaker_suggestions (meeting_id, old_label, suggested_name, confidence, evidence) "
        "VALUES (?1, ?2, ?3, ?4, ?5)",
        suggestions, [&](sqlite::Statement& insert, const NewSpeakerSuggestion& s) {
          return insert.bind(meeting_id, s.old_label, s.suggested_name, s.confidence, s.evidence);
        });
  });
}

Status Db::set_speaker_suggestion_status(int64_t id, std::string_view status) {
  return locked("set speaker suggestion status", [&](sqlite::Connection& c) {
    return c.execute("UPDATE speaker_suggestions SET status = ?2 WHERE id = ?1", id, status);
  });
}

Result<uint64_t> Db::clear_speaker_suggestions_for_meeting(std::string_view meeting_id) {
  return locked("clear speaker suggestions for meeting", [&](sqlite::Connection& c) -> Result<uint64_t> {
    auto deleted = c.execute_changes("DELETE FROM speaker_suggestions WHERE meeting_id = ?1", meeting_id);
    if (!deleted) return std::unexpected(std::move(deleted.error()));
    return static_cast<uint64_t>(*deleted);
  });
}

Result<std::optional<CategorySuggestionRow>> Db::get_category_suggestion(int64_t id) {
  return locked("get category suggestion", [&](sqlite::Connection& c) {
    return c.query_optional(std::string(category_columns) + "WHERE id = ?1", read_category_suggestion, id);
  });
}

Result<std::vector<CategorySuggestionRow>> Db::list_category_suggestions(std::string_view meeting_id,
                                                                         bool pending_only) {
  return locked("list category suggestions", [&](sqlite::Connection& c) {
    return c.query(std::string(category_columns) + of_meeting(pending_only) + "ORDER BY kind DESC, target_name",
                   read_category_suggestion, meeting_id);
  });
}

Status Db::replace_category_suggestions(std::string_view meeting_id,
                                        std::span<const NewCategorySuggestion> suggestions) {
  return locked("replace category suggestions", [&](sqlite::Connection& c) {
    return replace_meeting_rows(
        c, meeting_id, "DELETE FROM category_suggestions WHERE meeting_id = ?1",
        "INSERT INTO category_suggestions (meeting_id, kind, target_id, target_name, confidence) "
        "VALUES (?1, ?2, ?3, ?4, ?5)",
        suggestions, [&](sqlite::Statement& insert, const NewCategorySuggestion& s) {
          return insert.bind(meeting_id, s.kind, s.target_id, s.target_name, s.confidence);
        });
  });
}

Status Db::set_category_suggestion_status(int64_t id, std::string_view status) {
  return locked("set category suggestion status", [&](sqlite::Connection& c) {
    return c.execute("UPDATE category_suggestions SET status = ?2 WHERE id = ?1", id, status);
  });
}

}  // namespace minutari::db
