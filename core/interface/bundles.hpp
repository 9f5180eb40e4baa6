#pragma once

#include "core/interface/core_result.hpp"

#include <string>
#include <string_view>
#include <vector>

// Meeting bundles as the application's export and import menus use them.
namespace minutari::interface {

// The meeting ids of one text: one per line (a carriage return before a line feed goes with it), trimmed of
// Unicode white space, blank lines dropped; order and repeats kept.
std::vector<std::string> meeting_ids_of(std::string_view lines);

CoreResult export_meetings_bundle(std::string_view meeting_ids, std::string_view destination);
// Payload: the number of meetings imported.
CoreResult import_meetings_bundle(std::string_view bundle_path);

}  // namespace minutari::interface
