#pragma once

#include "app/library/LibraryTypes.h"

#include <QSet>
#include <QStandardItemModel>

#include <functional>
#include <optional>

namespace minutari::app {

class LibraryModel;
class UserDefaults;

// The sidebar's rows: five sections (Browse, Folders, Tags, Speakers, Bookmarks) whose rows each stand
// for a library filter and show its count. The meeting-folder tree is flattened to its visible rows with
// their depth; which folders are expanded, and which sections, is kept in the preferences. Rows accept
// the library window's plain-text drops: meetings and folders on a meeting folder, meetings on the
// Browse "Unfiled" row, bookmarks on a bookmark folder and the Bookmarks "Unfiled" row.
class SidebarModel : public QStandardItemModel {
 public:
  enum Role {
    kindRole = Qt::UserRole + 1,
    sectionRole,
    symbolRole,
    tintRole,
    countRole,
    depthRole,
    // Meeting folders: 0 none, 1 collapsed, 2 expanded.
    chevronRole,
    folderIDRole,
    dropRole,
    filterRole,
  };
  enum class Kind { section, filter, placeholder };
  enum class Section { browse, folders, tags, speakers, bookmarks };
  enum class DropTarget { none, meetingFolder, unfiledMeetings, unfiledBookmarks, bookmarkFolder };
  static constexpr int folderIndent = 14;
  static constexpr int bookmarkFolderIndent = 12;

  SidebarModel(LibraryModel& library, UserDefaults& defaults, QObject* parent = nullptr);

  LibraryModel& library() const { return library_; }
  std::optional<LibraryFilter> filterAt(const QModelIndex& index) const;
  QModelIndex indexOf(const LibraryFilter& filter) const;
  QModelIndex sectionIndex(Section section) const;
  // The rows a user can choose, top to bottom through the expanded sections.
  QModelIndexList choosableRows() const;

  bool sectionExpanded(Section section) const;
  void setSectionExpanded(Section section, bool expanded);
  static bool isCollapsible(Section section);

  const QSet<int64_t>& expandedFolders() const { return expandedFolders_; }
  void toggleExpand(int64_t folderID);
  void expandFolder(int64_t folderID);

  // Files what `texts` name into the row's target; true when the drop counts as accepted.
  bool drop(const QModelIndex& target, const QStringList& texts);
  bool moveDroppedBookmarks(const QStringList& texts, std::optional<int64_t> folderID);

  void rebuild();
  // Called after every rebuild, when the rows are all in place again.
  void setOnRebuilt(std::function<void()> onRebuilt) { onRebuilt_ = std::move(onRebuilt); }

  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }
  // Copy only: the view removes the rows of a moved drag itself, and a drop rebuilds them anyway.
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

 private:
  void scheduleRebuild();
  void saveExpandedFolders();
  bool dropOnFolder(int64_t folderID, const QStringList& texts);
  bool dropOnUnfiled(const QStringList& texts);
  QStandardItem* addSection(Section section, const QString& title);
  QStandardItem* addFilterRow(QStandardItem* section, const QString& title, const QString& symbol, const QColor& tint,
                              int64_t count, const LibraryFilter& filter);
  void addPlaceholder(QStandardItem* section, const QString& text);

  LibraryModel& library_;
  UserDefaults& defaults_;
  QSet<int64_t> expandedFolders_;
  QList<LibraryFilter> filters_;
  bool rebuildPending_ = false;
  bool countsShown_ = true;
  std::function<void()> onRebuilt_;
};

// The meeting folders stored as expanded: every element must be a whole decimal integer (QSettings reads
// a stored list back as texts); anything else expands none.
QSet<int64_t> expandedFoldersFrom(const QVariant& stored);

}  // namespace minutari::app
