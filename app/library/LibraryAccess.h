#pragma once

#include <QString>

#include <optional>

namespace minutari::app::LibraryAccess {

// Why the library cannot be used (what failed, and its folder); none when it can. Asks the core anew.
std::optional<QString> problem();

}  // namespace minutari::app::LibraryAccess
