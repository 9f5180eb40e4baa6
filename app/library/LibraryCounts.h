#pragma once

// The sidebar's count badges from the core's count rows, without what a deletion that can still be undone
// takes away.

#include "app/bridge/CoreValues.h"
#include "app/library/LibraryTypes.h"

#include <QHash>

namespace minutari::app {

struct FolderCountRows {
  // Items directly in each folder; a folder listed twice keeps its later row.
  QHash<int64_t, int64_t> direct;
  // Items in no folder (the row of folder 0).
  int64_t unfiled = 0;
  // Every row added up, the unfiled ones included.
  int64_t total = 0;
};
FolderCountRows readFolderCountRows(ffi::CoreVec<ffi::FolderCountFfi>&& rows);

// Every count row the sidebar shows, as the core reads them.
struct SidebarCountRows {
  FolderCountRows folders;
  QHash<int64_t, int64_t> tags;
  QList<SpeakerCount> speakers;
  FolderCountRows bookmarkFolders;
};
SidebarCountRows readSidebarCountRows();

// What the meeting adds to the count rows, asked of the core.
MeetingCountShare readCountShare(const Meeting& meeting);
// The rows without `share`; a speaker left in no meeting leaves the list.
void leaveOut(SidebarCountRows& rows, const MeetingCountShare& share);

// The rows as they will be once `folders` are deleted: what they held is unfiled.
void unfileFolders(FolderCountRows& rows, const QSet<int64_t>& folders);

// Each folder's count with the counts of all its subfolders added, along the parent links of `folders`.
// A parent that is not listed still receives the count but passes it no further; a damaged tree whose
// links run in a circle adds each count at most once per folder.
QHash<int64_t, int64_t> rolledUpCounts(const QHash<int64_t, int64_t>& direct, const QList<Folder>& folders);

}  // namespace minutari::app
