#pragma once

// What the library asks before something goes: a meeting with its recordings, or a folder that holds
// meetings, bookmarks or subfolders. An empty folder goes without a question.

#include "app/library/LibraryTypes.h"

#include <QHash>

namespace minutari::app {

class TransferDialogs;

// True when the user chose to delete `meeting` with its recordings.
bool confirmMeetingRemoval(TransferDialogs& dialogs, const Meeting& meeting);
// True when the folder is empty or the user chose to delete it; `counts` holds the items of each folder.
bool confirmFolderRemoval(TransferDialogs& dialogs, const Folder& folder, const QList<Folder>& all,
                          const QHash<int64_t, int64_t>& counts);
bool confirmBookmarkFolderRemoval(TransferDialogs& dialogs, const BookmarkFolder& folder,
                                  const QList<BookmarkFolder>& all, const QHash<int64_t, int64_t>& counts);

}  // namespace minutari::app
