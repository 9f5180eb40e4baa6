#pragma once

#include "app/window_capture/WindowCandidate.h"

#include <QList>

#include <optional>

namespace minutari::app {

class UserDefaults;

// The titles of the windows the user chose to record, per application, so the next meeting of that
// application records the same kind of window without asking.
namespace WindowChoiceMemory {

// The first of `candidates` (best first) whose title equals, regardless of case, a remembered title of
// the application.
std::optional<WindowCandidate> match(const QList<WindowCandidate>& candidates, const QString& ownerID,
                                     const UserDefaults& defaults);

// Adds the trimmed title to the application's titles unless one equal to it regardless of case is there.
void remember(const QString& title, const QString& ownerID, UserDefaults& defaults);

}  // namespace WindowChoiceMemory

}  // namespace minutari::app
