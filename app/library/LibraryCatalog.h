#pragma once

// The library window's sidebar: folders, bookmark folders, tags and speakers, the counts beside them and
// the speakers' colours. Read on the GUI thread, at once: the lists are small and follow the user's edits.

#include <QHash>
#include <QObject>

#include "app/bridge/CoreValues.h"
#include "app/library/LibraryTypes.h"

namespace minutari::app {

class LibraryCatalog : public QObject {
  Q_OBJECT
  Q_PROPERTY(QList<Folder> allFolders READ allFolders NOTIFY allFoldersChanged)
  Q_PROPERTY(QList<BookmarkFolder> allBookmarkFolders READ allBookmarkFolders NOTIFY allBookmarkFoldersChanged)
  Q_PROPERTY(QList<Tag> allTags READ allTags NOTIFY allTagsChanged)
  Q_PROPERTY(Counts folderCounts READ folderCounts NOTIFY folderCountsChanged)
  Q_PROPERTY(int64_t unfiledCount READ unfiledCount NOTIFY unfiledCountChanged)
  Q_PROPERTY(int64_t allCount READ allCount NOTIFY allCountChanged)
  Q_PROPERTY(Counts tagCounts READ tagCounts NOTIFY tagCountsChanged)
  Q_PROPERTY(QList<SpeakerCount> speakers READ speakers NOTIFY speakersChanged)
  Q_PROPERTY(Counts bookmarkFolderCounts READ bookmarkFolderCounts NOTIFY bookmarkFolderCountsChanged)
  Q_PROPERTY(int64_t unfiledBookmarksCount READ unfiledBookmarksCount NOTIFY unfiledBookmarksCountChanged)
  Q_PROPERTY(int64_t allBookmarksCount READ allBookmarksCount NOTIFY allBookmarksCountChanged)
  Q_PROPERTY(SpeakerColors speakerColors READ speakerColors NOTIFY speakerColorsChanged)

 public:
  // Folder, tag or bookmark-folder identifier to its number of meetings or bookmarks.
  using Counts = QHash<int64_t, int64_t>;
  // Speaker label to the colour text the user chose ("#3B82F6").
  using SpeakerColors = QHash<QString, QString>;

  // `hidden` is the library's: removals that can still be undone stay out of the lists and counts.
  explicit LibraryCatalog(const HiddenItems& hidden, QObject* parent = nullptr);

  const QList<Folder>& allFolders() const { return allFolders_; }
  const QList<BookmarkFolder>& allBookmarkFolders() const { return allBookmarkFolders_; }
  const QList<Tag>& allTags() const { return allTags_; }
  const Counts& folderCounts() const { return folderCounts_; }
  int64_t unfiledCount() const { return unfiledCount_; }
  int64_t allCount() const { return allCount_; }
  const Counts& tagCounts() const { return tagCounts_; }
  const QList<SpeakerCount>& speakers() const { return speakers_; }
  const Counts& bookmarkFolderCounts() const { return bookmarkFolderCounts_; }
  int64_t unfiledBookmarksCount() const { return unfiledBookmarksCount_; }
  int64_t allBookmarksCount() const { return allBookmarksCount_; }
  const SpeakerColors& speakerColors() const { return speakerColors_; }

  // The folder the last bookmark from the transcript went into, offered again for the next one.
  const std::optional<int64_t>& lastBookmarkFolderID() const { return lastBookmarkFolderID_; }
  void setLastBookmarkFolderID(std::optional<int64_t> folderID) { lastBookmarkFolderID_ = folderID; }

  bool listsFolder(int64_t folderID) const;
  bool listsBookmarkFolder(int64_t folderID) const;

  void refreshCounts();
  void refreshAllFolders();
  void refreshBookmarkFolders();
  void refreshAllTags();
  void refreshSpeakerColors();
  // Each edit answers whether the core took it, and why not: the dialog it was asked from says so.
  CoreOutcome createFolder(const QString& name, std::optional<int64_t> parentID);
  CoreOutcome createBookmarkFolder(const QString& name, std::optional<int64_t> parentID);
  // A name of only spaces and tabs is refused without a reason: there is nothing to say but the empty field.
  CoreOutcome renameFolder(const Folder& folder, const QString& name);
  CoreOutcome renameBookmarkFolder(const BookmarkFolder& folder, const QString& name);
  void setSpeakerColor(const QString& speaker, const QString& hex);
  void clearSpeakerColor(const QString& speaker);

 Q_SIGNALS:
  void allFoldersChanged();
  void allBookmarkFoldersChanged();
  void allTagsChanged();
  void folderCountsChanged();
  void unfiledCountChanged();
  void allCountChanged();
  void tagCountsChanged();
  void speakersChanged();
  void bookmarkFolderCountsChanged();
  void unfiledBookmarksCountChanged();
  void allBookmarksCountChanged();
  void speakerColorsChanged();

 private:
  void forgetUnlistedBookmarkFolder();

  const HiddenItems& hidden_;
  QList<Folder> allFolders_;
  QList<BookmarkFolder> allBookmarkFolders_;
  QList<Tag> allTags_;
  Counts folderCounts_;
  int64_t unfiledCount_ = 0;
  int64_t allCount_ = 0;
  Counts tagCounts_;
  QList<SpeakerCount> speakers_;
  Counts bookmarkFolderCounts_;
  int64_t unfiledBookmarksCount_ = 0;
  int64_t allBookmarksCount_ = 0;
  SpeakerColors speakerColors_;
  std::optional<int64_t> lastBookmarkFolderID_;
};

}  // namespace minutari::app
