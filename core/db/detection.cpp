#include "core/db/db.hpp"

namespace minutari::db {
namespace {

constexpr std::string_view select_apps = "SELECT bundle_id, name, auto_record, enabled FROM meeting_apps ";

Result<MeetingAppRow> read_meeting_app(const sqlite::Statement& row) {
  MeetingAppRow app;
  if (auto read = row.read(app.bundle_id, app.name, app.auto_record, app.enabled); !read) {
    return std::unexpected(std::move(read.error()));
  }
  return app;
}

}  // namespace

Result<std::vector<MeetingAppRow>> Db::list_meeting_apps(bool only_enabled) {
  return locked("list meeting apps", [&](sqlite::Connection& c) {
    return c.query(std::string(select_apps) + (only_enabled ? "WHERE enabled = 1 " : "") + "ORDER BY name",
                   read_meeting_app);
  });
}

Result<std::optional<MeetingAppRow>> Db::lookup_meeting_app(std::string_view bundle_id) {
  return locked("lookup meeting app", [&](sqlite::Connection& c) {
    return c.query_optional(std::string(select_apps) + "WHERE bundle_id = ?1", read_meeting_app, bundle_id);
  });
}

Status Db::set_meeting_app_enabled(std::string_view bundle_id, bool on) {
  return locked("set meeting app enabled", [&](sqlite::Connection& c) {
    return c.execute("UPDATE meeting_apps SET enabled = ?2 WHERE bundle_id = ?1", bundle_id, on);
  });
}

Status Db::set_meeting_app_auto_record(std::string_view bundle_id, bool on) {
  return locked("set meeting app auto_record", [&](sqlite::Connection& c) {
    return c.execute("UPDATE meeting_apps SET auto_record = ?2 WHERE bundle_id = ?1", bundle_id, on);
  });
}

}  // namespace minutari::db
