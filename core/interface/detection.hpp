#pragma once

#include "core/db/db.hpp"
#include "core/interface/core_result.hpp"

#include <optional>
#include <string_view>
#include <vector>

// The list of meeting applications the detector watches, as the application reads and switches it.
namespace minutari::interface {

// Every application on the list, by name.
std::vector<db::MeetingAppRow> detection_list_apps();
std::optional<db::MeetingAppRow> detection_lookup_app(std::string_view bundle_id);
CoreResult detection_set_enabled(std::string_view bundle_id, bool enabled);
CoreResult detection_set_auto_record(std::string_view bundle_id, bool auto_record);

}  // namespace minutari::interface
