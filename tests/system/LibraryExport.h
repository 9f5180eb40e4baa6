#pragma once

#include "tests/system/ScreenUser.h"

#include <QString>

namespace minutari::system_test {

// Takes the first meeting row of the library window's list with a click on it, which also gives the list the
// keyboard. The row, selected; nothing when the list shows no row.
std::optional<AccessibleNode> takeFirstMeetingRow(const AccessibleNode& library);

// Writes the first meeting of the list to a file of its own as a user does: its row taken, its menu opened with
// the Menu key, "Export…", `path` typed into the file dialog and "Save". The export itself runs on after
// this returns.
bool exportFirstMeeting(const ScreenUser& screen, const AccessibleNode& library, const QString& path);

// Writes the selected meetings to a bundle: the toolbar's "Export selected meetings", `path` typed into the
// file dialog and "Save". The export itself runs on after this returns.
bool exportSelectedAsBundle(const ScreenUser& screen, const AccessibleNode& library, const QString& path);

}  // namespace minutari::system_test
