#pragma once

#include "tests/system/ScreenUser.h"
#include "tests/system/ShownDialogs.h"

#include <QString>

#include <optional>

namespace minutari::system_test {

// Imports `file` the way a user does: the library window's "Import" menu, its item `menuItem` ("Import
// Recording…", "Import Meeting Bundle…"), the path typed into the file dialog and "Import". Returns the
// message box the application answers with, closed with "OK" once read; nothing when no step showed.
std::optional<ShownAlert> importThroughLibrary(const ScreenUser& screen, const QString& menuItem, const QString& file);
// The same up to the file dialog's "Import", for an import that answers with no message box when it succeeds
// (a recording's); false when a step did not show.
bool chooseImport(const ScreenUser& screen, const QString& menuItem, const QString& file);

}  // namespace minutari::system_test
