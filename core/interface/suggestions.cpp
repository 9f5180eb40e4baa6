#include "core/interface/suggestions.hpp"

#include "core/interface/with_db.hpp"

#include <fmt/format.h>

namespace minutari::interface {

namespace {

std::string not_found(int64_t suggestion_id) { return fmt::format("suggestion {} not found", suggestion_id); }

// The kind between double quotes, its quotes, backslashes and control characters escaped.
std::string quoted_kind(std::string_view kind) {
  std::string out = "\"";
  for (char c : kind) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      out += fmt::format("\\u{{{:x}}}", byte);
    } else {
      out += c;
    }
  }
  return out + "\"";
}

Status apply_category(db::Db& db, const db::CategorySuggestionRow& suggestion) {
  if (suggestion.kind == "folder") {
    int64_t folder = suggestion.target_id;
    if (folder <= 0) {
      auto created = db.create_folder(suggestion.target_name, std::nullopt);
      if (!created) return std::unexpected(created.error());
      folder = *created;
    }
    return db.move_meeting_to_folder(suggestion.meeting_id, folder);
  }
  if (suggestion.kind == "tag") {
    int64_t tag = suggestion.target_id;
    if (tag <= 0) {
      auto upserted = db.upsert_tag(suggestion.target_name);
      if (!upserted) return std::unexpected(upserted.error());
      tag = *upserted;
    }
    return db.add_tag_to_meeting(suggestion.meeting_id, tag);
  }
  return fail("unknown category suggestion kind " + quoted_kind(suggestion.kind));
}

}  // namespace

CoreResult library_accept_speaker_suggestion(int64_t suggestion_id) {
  return change([&](db::Db& db) -> Status {
    auto found = db.get_speaker_suggestion(suggestion_id);
    if (!found) return std::unexpected(found.error());
    if (!*found) return fail(not_found(suggestion_id));
    const auto& suggestion = **found;
    if (suggestion.status != db::suggestion_status::pending) return {};
    if (auto renamed = db.rename_speaker(suggestion.meeting_id, suggestion.old_label, suggestion.suggested_name);
        !renamed) {
      return renamed;
    }
    return db.set_speaker_suggestion_status(suggestion_id, db::suggestion_status::accepted);
  });
}

CoreResult library_accept_category_suggestion(int64_t suggestion_id) {
  return change([&](db::Db& db) -> Status {
    auto found = db.get_category_suggestion(suggestion_id);
    if (!found) return std::unexpected(found.error());
    if (!*found) return fail(not_found(suggestion_id));
    const auto& suggestion = **found;
    if (suggestion.status != db::suggestion_status::pending) return {};
    if (auto applied = apply_category(db, suggestion); !applied) return applied;
    return db.set_category_suggestion_status(suggestion_id, db::suggestion_status::accepted);
  });
}

}  // namespace minutari::interface
