#pragma once

#include <QString>

#include <cstdint>

namespace minutari::app {

class LibraryModel;

// Files a meeting in a folder (0: in none) and reloads the list; a refusal is logged and changes nothing.
bool moveMeetingToFolder(LibraryModel& model, const QString& meetingID, int64_t folderID);

}  // namespace minutari::app
