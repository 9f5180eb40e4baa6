#pragma once

#include "app/browser/KeyedListModel.h"
#include "app/library/LibraryTypes.h"

#include <QAbstractItemModel>
#include <QColor>
#include <QSet>

#include <array>
#include <functional>
#include <optional>

namespace minutari::app {

class LibraryCatalog;
class UserDefaults;

// What a sidebar row takes when something is dropped on it.
enum class SidebarDropTarget { none, meetingFolder, unfiledMeetings, unfiledBookmarks, bookmarkFolder };

// One row of a sidebar section: a filter with its count, or the text a section shows when it has none.
struct SidebarRow {
  // Unique within its section: the filter the row stands for, or the placeholder's text.
  QString key;
  QString title;
  QString symbol;
  QColor tint;
  int64_t count = 0;
  int depth = 0;
  // Meeting folders: 0 none, 1 collapsed, 2 expanded.
  std::optional<int> chevron;
  std::optional<int64_t> folderID;
  SidebarDropTarget drop = SidebarDropTarget::none;
  std::optional<LibraryFilter> filter;

  bool operator==(const SidebarRow&) const = default;
};

struct SidebarRowKeyOf {
  const QString& operator()(const SidebarRow& row) const { return row.key; }
};

// The sidebar's rows: five sections (Browse, Folders, Tags, Speakers, Bookmarks) whose rows each stand for a
// library filter and show its count. The meeting-folder tree is flattened to its visible rows with their
// depth; which folders are expanded, and which sections, is kept in the preferences. A change of the
// catalogue changes only the rows it touches: a count is a changed row, a new folder an inserted one, so a
// view keeps its selection, current row and scroll position. Rows accept the library window's plain-text
// drops: meetings and folders on a meeting folder, meetings on the Browse "Unfiled" row, bookmarks on a
// bookmark folder and the Bookmarks "Unfiled" row.
class SidebarModel : public KeyedRowsModel<SidebarRow, SidebarRowKeyOf, QAbstractItemModel> {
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
  };
  enum class Kind { section, filter, placeholder };
  enum class Section { browse, folders, tags, speakers, bookmarks };
  using DropTarget = SidebarDropTarget;
  static constexpr int folderIndent = 14;
  static constexpr int bookmarkFolderIndent = 12;
  static constexpr int sectionCount = 5;

  // The edits a drop makes, which reach beyond the catalogue: filing moves meetings between lists.
  struct Filing {
    std::function<bool(const Folder& folder, int64_t parentID)> moveFolder;
    // A meeting into a folder; 0 files it in none.
    std::function<bool(const QString& meetingID, int64_t folderID)> moveMeeting;
    std::function<void(int64_t bookmarkID, std::optional<int64_t> folderID)> moveBookmark;
  };

  SidebarModel(LibraryCatalog& catalog, UserDefaults& defaults, Filing filing, QObject* parent = nullptr);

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

  // Brings the rows up to the catalogue now, rather than once the events of a refresh have all arrived.
  void refresh();
  // Called after every refresh, when the rows are all up to date again.
  void setOnRefreshed(std::function<void()> onRefreshed) { onRefreshed_ = std::move(onRefreshed); }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDropActions() const override { return Qt::MoveAction | Qt::CopyAction; }
  // Copy only: the view removes the rows of a moved drag itself, and a drop refreshes them anyway.
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

 private:
  void scheduleRefresh();
  void saveExpandedFolders();
  bool dropOnFolder(int64_t folderID, const QStringList& texts);
  bool dropOnUnfiled(const QStringList& texts);
  QList<SidebarRow> rowsOf(Section section, bool countsShown) const;
  // The row `index` stands for; none for a section's header.
  const SidebarRow* rowAt(const QModelIndex& index) const;

  LibraryCatalog& catalog_;
  UserDefaults& defaults_;
  Filing filing_;
  QSet<int64_t> expandedFolders_;
  std::array<QList<SidebarRow>, sectionCount> sections_;
  bool refreshPending_ = false;
  std::function<void()> onRefreshed_;
};

// The meeting folders stored as expanded: every element must be a whole decimal integer (QSettings reads
// a stored list back as texts); anything else expands none.
QSet<int64_t> expandedFoldersFrom(const QVariant& stored);

}  // namespace minutari::app
