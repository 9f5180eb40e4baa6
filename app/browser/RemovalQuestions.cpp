#include "app/browser/RemovalQuestions.h"

#include "app/library/TransferDialogs.h"

#include <algorithm>

namespace minutari::app {

namespace {

// `noun` is the singular of what the folder holds ("meeting"); its plural adds an "s".
template <class Node>
bool confirmTreeFolderRemoval(TransferDialogs& dialogs, const Node& folder, const QList<Node>& all,
                              const QHash<int64_t, int64_t>& counts, const QString& noun) {
  const int64_t count = counts.value(folder.id);
  const bool nests = std::ranges::any_of(all, [&](const Node& other) { return other.parentID == folder.id; });
  if (count == 0 && !nests) return true;
  QString text;
  if (count == 1) {
    text = QStringLiteral("The %1 in it stays in the library, outside any folder.").arg(noun);
  } else if (count > 1) {
    text = QStringLiteral("The %1 %2s in it stay in the library, outside any folder.").arg(count).arg(noun);
  }
  if (nests) {
    text.prepend(QStringLiteral("Its subfolders are deleted with it; the %1s in them stay in the library. ").arg(noun));
  }
  return dialogs.confirmRemoval(QStringLiteral("Delete the folder “%1”?").arg(folder.name), text.trimmed(),
                                QStringLiteral("Delete Folder"));
}

}  // namespace

bool confirmMeetingRemoval(TransferDialogs& dialogs, const Meeting& meeting) {
  return dialogs.confirmRemoval(
      QStringLiteral("Delete “%1”?").arg(meeting.displayTitle()),
      QStringLiteral("The meeting is removed from this computer with its recordings, transcript, summary and "
                     "bookmarks."),
      QStringLiteral("Delete"));
}

bool confirmFolderRemoval(TransferDialogs& dialogs, const Folder& folder, const QList<Folder>& all,
                          const QHash<int64_t, int64_t>& counts) {
  return confirmTreeFolderRemoval(dialogs, folder, all, counts, QStringLiteral("meeting"));
}

bool confirmBookmarkFolderRemoval(TransferDialogs& dialogs, const BookmarkFolder& folder,
                                  const QList<BookmarkFolder>& all, const QHash<int64_t, int64_t>& counts) {
  return confirmTreeFolderRemoval(dialogs, folder, all, counts, QStringLiteral("bookmark"));
}

}  // namespace minutari::app
