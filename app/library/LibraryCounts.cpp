#include "app/library/LibraryCounts.h"

#include <QSet>

namespace minutari::app {

FolderCountRows readFolderCountRows(ffi::CoreVec<ffi::FolderCountFfi>&& rows) {
  FolderCountRows counts;
  const auto pairs = takeList(std::move(rows), [](const ffi::FolderCountFfiRef& row) {
    return std::pair(row.folder_id(), row.count());
  });
  for (const auto& [folderID, count] : pairs) {
    counts.total += count;
    if (folderID == 0) {
      counts.unfiled = count;
    } else {
      counts.direct.insert(folderID, count);
    }
  }
  return counts;
}

QHash<int64_t, int64_t> rolledUpCounts(const QHash<int64_t, int64_t>& direct, const QList<Folder>& folders) {
  QHash<int64_t, int64_t> parents;
  for (const Folder& folder : folders) {
    if (folder.parentID) parents.insert(folder.id, *folder.parentID);
  }
  QHash<int64_t, int64_t> rolled = direct;
  for (const Folder& folder : folders) {
    const int64_t count = direct.value(folder.id);
    if (count <= 0 || !folder.parentID) continue;
    QSet<int64_t> visited{folder.id};
    for (std::optional<int64_t> ancestor = folder.parentID; ancestor && !visited.contains(*ancestor);) {
      visited.insert(*ancestor);
      rolled[*ancestor] += count;
      const auto parent = parents.constFind(*ancestor);
      ancestor = parent == parents.cend() ? std::nullopt : std::optional<int64_t>(*parent);
    }
  }
  return rolled;
}

}  // namespace minutari::app
