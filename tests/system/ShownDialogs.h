#pragma once

#include "tests/system/AccessibleApplication.h"

#include <QString>

#include <optional>

namespace minutari::system_test {

// A message box the application showed: its title and its text.
struct ShownAlert {
  QString title;
  QString text;
};

// Answers the file dialog the application shows as a user does: `path` typed into its "File name:" field,
// then its button `accept` ("Import", "Save"). False when no dialog with both showed.
bool answerFileDialog(const AccessibleApplication& application, const QString& accept, const QString& path);

// The message box the application shows, read and then closed with "OK"; nothing when none shows.
std::optional<ShownAlert> takeAlert(const AccessibleApplication& application);

}  // namespace minutari::system_test
