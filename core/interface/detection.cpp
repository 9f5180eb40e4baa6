#include "core/interface/detection.hpp"

#include "core/interface/with_db.hpp"

namespace minutari::interface {

std::vector<db::MeetingAppRow> detection_list_apps() {
  return read_or_empty([](db::Db& db) { return db.list_meeting_apps(false); });
}

std::optional<db::MeetingAppRow> detection_lookup_app(std::string_view bundle_id) {
  return read_or_empty([&](db::Db& db) { return db.lookup_meeting_app(bundle_id); });
}

CoreResult detection_set_enabled(std::string_view bundle_id, bool enabled) {
  return change([&](db::Db& db) { return db.set_meeting_app_enabled(bundle_id, enabled); });
}

CoreResult detection_set_auto_record(std::string_view bundle_id, bool auto_record) {
  return change([&](db::Db& db) { return db.set_meeting_app_auto_record(bundle_id, auto_record); });
}

}  // namespace minutari::interface
