#include "app/library/LibraryCounts.h"

#include "app/library/LibraryReads.h"

#include <QSet>

#include <algorithm>
#include <functional>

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

namespace {

void takeOne(FolderCountRows& rows, int64_t folderID) {
  --rows.total;
  if (folderID == 0) {
    --rows.unfiled;
  } else if (auto folder = rows.direct.find(folderID); folder != rows.direct.end() && --*folder <= 0) {
    // As the core lists them: a folder left with nothing has no row.
    rows.direct.erase(folder);
  }
}

}  // namespace

SidebarCountRows readSidebarCountRows() {
  SidebarCountRows rows{.folders = readFolderCountRows(ffi::library_folder_counts()),
                        .tags = {},
                        .speakers = takeList(ffi::library_list_speakers(), speakerCountOf),
                        .bookmarkFolders = readFolderCountRows(ffi::library_bookmark_folder_counts())};
  for (const auto& [tagID, count] : takeList(ffi::library_tag_counts(), [](const ffi::TagCountFfiRef& row) {
         return std::pair(row.tag_id(), row.count());
       })) {
    rows.tags.insert(tagID, count);
  }
  return rows;
}

MeetingCountShare readCountShare(const Meeting& meeting) {
  MeetingCountShare share;
  for (const Bookmark& bookmark : materializeBookmarks(ffi::library_list_bookmarks_for_meeting(meeting.id.toStdString()))) {
    share.bookmarkFolderIDs.append(bookmark.folderID.value_or(0));
  }
  // The meeting counts, unlike the bookmark counts, leave out every meeting that is not finished.
  if (meeting.status != QLatin1String("done")) return share;
  share.folderID = ffi::library_meeting_folder_id(meeting.id.toStdString());
  for (const Tag& tag : fetchTags(meeting.id)) share.tagIDs.append(tag.id);
  share.speakers = takeTexts(ffi::library_meeting_speakers(meeting.id.toStdString()));
  return share;
}

void leaveOut(SidebarCountRows& rows, const MeetingCountShare& share) {
  for (const int64_t folderID : share.bookmarkFolderIDs) takeOne(rows.bookmarkFolders, folderID);
  if (!share.folderID) return;
  takeOne(rows.folders, *share.folderID);
  for (const int64_t tagID : share.tagIDs) {
    if (auto tag = rows.tags.find(tagID); tag != rows.tags.end() && --*tag <= 0) rows.tags.erase(tag);
  }
  for (SpeakerCount& speaker : rows.speakers) {
    if (share.speakers.contains(speaker.speaker)) --speaker.meetingCount;
  }
  rows.speakers.removeIf([](const SpeakerCount& speaker) { return speaker.meetingCount <= 0; });
  // Most meetings first, as the core lists them; the core's order stays among equal counts.
  std::ranges::stable_sort(rows.speakers, std::greater<>(), &SpeakerCount::meetingCount);
}

void unfileFolders(FolderCountRows& rows, const QSet<int64_t>& folders) {
  for (const int64_t folderID : folders) rows.unfiled += rows.direct.take(folderID);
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
