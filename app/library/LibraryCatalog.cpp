#include "app/library/LibraryCatalog.h"

#include "app/library/LibraryCounts.h"
#include "app/library/LibraryReads.h"
#include "app/library/TextTrimming.h"
#include "app/support/Published.h"

namespace minutari::app {

LibraryCatalog::LibraryCatalog(const HiddenItems& hidden, QObject* parent) : QObject(parent), hidden_(hidden) {}

bool LibraryCatalog::listsFolder(int64_t folderID) const {
  return std::ranges::find(allFolders_, folderID, &Folder::id) != allFolders_.end();
}

bool LibraryCatalog::listsBookmarkFolder(int64_t folderID) const {
  return std::ranges::find(allBookmarkFolders_, folderID, &BookmarkFolder::id) != allBookmarkFolders_.end();
}

void LibraryCatalog::refreshCounts() {
  SidebarCountRows rows = readSidebarCountRows();
  for (const MeetingCountShare& share : hidden_.meetingCountShares) leaveOut(rows, share);
  unfileFolders(rows.folders, hidden_.folders);
  unfileFolders(rows.bookmarkFolders, hidden_.bookmarkFolders);
  const FolderCountRows& folders = rows.folders;
  publish(this, folderCounts_, allFolders_.isEmpty() ? folders.direct : rolledUpCounts(folders.direct, allFolders_),
          &LibraryCatalog::folderCountsChanged);
  publish(this, unfiledCount_, folders.unfiled, &LibraryCatalog::unfiledCountChanged);
  publish(this, allCount_, folders.total, &LibraryCatalog::allCountChanged);
  publish(this, tagCounts_, std::move(rows.tags), &LibraryCatalog::tagCountsChanged);
  publish(this, speakers_, std::move(rows.speakers), &LibraryCatalog::speakersChanged);
  publish(this, bookmarkFolderCounts_, std::move(rows.bookmarkFolders.direct),
          &LibraryCatalog::bookmarkFolderCountsChanged);
  publish(this, unfiledBookmarksCount_, rows.bookmarkFolders.unfiled, &LibraryCatalog::unfiledBookmarksCountChanged);
  publish(this, allBookmarksCount_, rows.bookmarkFolders.total, &LibraryCatalog::allBookmarksCountChanged);
  refreshSpeakerColors();
}

void LibraryCatalog::refreshAllFolders() {
  QList<Folder> listed = takeList(ffi::library_list_folders(), folderOf);
  listed.removeIf([this](const Folder& folder) { return hidden_.folders.contains(folder.id); });
  publish(this, allFolders_, std::move(listed), &LibraryCatalog::allFoldersChanged);
}

void LibraryCatalog::refreshBookmarkFolders() {
  QList<BookmarkFolder> listed = takeList(ffi::library_list_bookmark_folders(), bookmarkFolderOf);
  listed.removeIf([this](const BookmarkFolder& folder) { return hidden_.bookmarkFolders.contains(folder.id); });
  publish(this, allBookmarkFolders_, std::move(listed), &LibraryCatalog::allBookmarkFoldersChanged);
  forgetUnlistedBookmarkFolder();
}

// A quick bookmark into a folder that no longer exists would be refused by the core and lost.
void LibraryCatalog::forgetUnlistedBookmarkFolder() {
  if (lastBookmarkFolderID_ && !listsBookmarkFolder(*lastBookmarkFolderID_)) lastBookmarkFolderID_.reset();
}

void LibraryCatalog::refreshAllTags() { publish(this, allTags_, fetchAllTags(), &LibraryCatalog::allTagsChanged); }

void LibraryCatalog::refreshSpeakerColors() {
  SpeakerColors colors;
  for (const auto& [name, color] : takeList(ffi::library_list_speaker_colors(), [](const ffi::SpeakerColorFfiRef& row) {
         return std::pair(toQString(row.name()), toQString(row.color_hex()));
       })) {
    colors.insert(name, color);
  }
  publish(this, speakerColors_, std::move(colors), &LibraryCatalog::speakerColorsChanged);
}

CoreOutcome LibraryCatalog::createFolder(const QString& name, std::optional<int64_t> parentID) {
  CoreOutcome outcome = takeResult(ffi::library_create_folder(utf8(name), parentID.value_or(0)), u"library_create_folder");
  if (outcome.ok) refreshAllFolders();
  return outcome;
}

CoreOutcome LibraryCatalog::createBookmarkFolder(const QString& name, std::optional<int64_t> parentID) {
  CoreOutcome outcome = takeResult(ffi::library_create_bookmark_folder(utf8(name), parentID.value_or(0)),
                                   u"library_create_bookmark_folder");
  if (!outcome.ok) return outcome;
  refreshBookmarkFolders();
  refreshCounts();
  return outcome;
}

CoreOutcome LibraryCatalog::renameFolder(const Folder& folder, const QString& name) {
  const QString trimmed = trimSpacesAndTabs(name);
  if (trimmed.isEmpty()) return {};
  CoreOutcome outcome = takeResult(ffi::library_rename_folder(folder.id, utf8(trimmed)), u"library_rename_folder");
  if (outcome.ok) refreshAllFolders();
  return outcome;
}

CoreOutcome LibraryCatalog::renameBookmarkFolder(const BookmarkFolder& folder, const QString& name) {
  const QString trimmed = trimSpacesAndTabs(name);
  if (trimmed.isEmpty()) return {};
  CoreOutcome outcome =
      takeResult(ffi::library_rename_bookmark_folder(folder.id, utf8(trimmed)), u"library_rename_bookmark_folder");
  if (outcome.ok) refreshBookmarkFolders();
  return outcome;
}

void LibraryCatalog::setSpeakerColor(const QString& speaker, const QString& hex) {
  if (!takeResult(ffi::library_set_speaker_color(utf8(speaker), utf8(hex)), u"library_set_speaker_color").ok) return;
  SpeakerColors colors = speakerColors_;
  colors.insert(speaker, hex);
  publish(this, speakerColors_, std::move(colors), &LibraryCatalog::speakerColorsChanged);
}

void LibraryCatalog::clearSpeakerColor(const QString& speaker) {
  if (!takeResult(ffi::library_clear_speaker_color(utf8(speaker)), u"library_clear_speaker_color").ok) return;
  SpeakerColors colors = speakerColors_;
  colors.remove(speaker);
  publish(this, speakerColors_, std::move(colors), &LibraryCatalog::speakerColorsChanged);
}

}  // namespace minutari::app
