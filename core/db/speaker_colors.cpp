#include "core/db/db.hpp"
#include "core/db/user_text.hpp"
#include "core/text.hpp"

namespace minutari::db {

Status Db::set_speaker_color(std::string_view name, std::string_view color_hex) {
  const auto trimmed = required_text(name, "empty speaker name");
  if (!trimmed) return std::unexpected(trimmed.error());
  // By text: a name another program stored as a BLOB is the same speaker, which the key cannot see.
  return locked("set speaker color", [&](sqlite::Connection& c) -> Status {
    auto updated = c.execute_changes("UPDATE speaker_colors SET color_hex = ?2 WHERE CAST(name AS TEXT) = ?1",
                                     *trimmed, color_hex);
    if (!updated) return std::unexpected(std::move(updated.error()));
    if (*updated > 0) return {};
    return c.execute("INSERT INTO speaker_colors (name, color_hex) VALUES (?1, ?2)", *trimmed, color_hex);
  });
}

Status Db::clear_speaker_color(std::string_view name) {
  const std::string trimmed = text::trim_white_space(name);
  return locked("clear speaker color", [&](sqlite::Connection& c) {
    return c.execute("DELETE FROM speaker_colors WHERE CAST(name AS TEXT) = ?1", trimmed);
  });
}

Result<std::vector<SpeakerColorRow>> Db::list_speaker_colors() {
  return locked("list speaker colors", [](sqlite::Connection& c) {
    return c.query("SELECT name, color_hex FROM speaker_colors ORDER BY CAST(name AS TEXT)",
                   [](const sqlite::Statement& row) -> Result<SpeakerColorRow> {
                     SpeakerColorRow color;
                     if (auto read = row.read(color.name, color.color_hex); !read) {
                       return std::unexpected(std::move(read.error()));
                     }
                     return color;
                   });
  });
}

}  // namespace minutari::db
