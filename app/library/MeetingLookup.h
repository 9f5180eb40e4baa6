#pragma once

#include "app/library/LibraryTypes.h"

#include <functional>
#include <optional>

namespace minutari::app {

// Finds a meeting the library window holds by its identifier: listed, among the search results or opened
// from a bookmark. The views beside the selected meeting's details read its record through one, handed in
// by whoever builds them, so they need not hold the whole library.
using MeetingLookup = std::function<std::optional<Meeting>(const QString& meetingID)>;

}  // namespace minutari::app
