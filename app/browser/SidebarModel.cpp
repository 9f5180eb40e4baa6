#include "app/browser/SidebarModel.h"

#include "app/browser/SidebarRows.h"
#include "app/library/LibraryAccess.h"
#include "app/library/LibraryCatalog.h"
#include "app/support/UserDefaults.h"

#include <QApplication>
#include <QMimeData>
#include <QPalette>

namespace minutari::app {

namespace {

using Section = SidebarModel::Section;
using Kind = SidebarModel::Kind;
using DropTarget = SidebarDropTarget;

const QString expandedFoldersKey = QStringLiteral("sidebar.expandedFolders");
// A section header's index carries no section; a row's carries its section's number plus one.
constexpr quintptr headerID = 0;

QString sectionKey(Section section) {
  switch (section) {
    case Section::folders:
      return QStringLiteral("sidebar.foldersExpanded");
    case Section::tags:
      return QStringLiteral("sidebar.tagsExpanded");
    case Section::speakers:
      return QStringLiteral("sidebar.speakersExpanded");
    default:
      return {};
  }
}

QString sectionTitle(Section section) {
  static const QStringList titles{QStringLiteral("Browse"), QStringLiteral("Folders"), QStringLiteral("Tags"),
                                  QStringLiteral("Speakers"), QStringLiteral("Bookmarks")};
  return titles.at(int(section));
}

QColor accent() { return QColor(0x25, 0x63, 0xEB); }
QColor orange() { return QColor(0xF5, 0x9E, 0x0B); }
QColor secondary() { return QApplication::palette().color(QPalette::PlaceholderText); }

int64_t countOf(const LibraryCatalog::Counts& counts, int64_t id) { return counts.value(id, 0); }

// The rows of one section, its counts shown or (the library unavailable) left out.
class SectionRows {
 public:
  explicit SectionRows(bool countsShown) : countsShown_(countsShown) {}

  SidebarRow& add(QString key, const QString& title, const QString& symbol, const QColor& tint, int64_t count,
                  const LibraryFilter& filter, DropTarget drop = DropTarget::none) {
    rows_.append({.key = std::move(key),
                  .title = title,
                  .symbol = symbol,
                  .tint = tint,
                  .count = countsShown_ ? count : 0,
                  .drop = drop,
                  .filter = filter});
    return rows_.last();
  }
  void addPlaceholder(const QString& text) { rows_.append({.key = QStringLiteral("placeholder"), .title = text}); }
  QList<SidebarRow> take() { return std::move(rows_); }

 private:
  bool countsShown_;
  QList<SidebarRow> rows_;
};

QString keyed(const char* kind, int64_t id) { return QStringLiteral("%1:%2").arg(QLatin1String(kind)).arg(id); }

}  // namespace

QSet<int64_t> expandedFoldersFrom(const QVariant& stored) {
  const int type = stored.typeId();
  if (type != QMetaType::QVariantList && type != QMetaType::QStringList && type != QMetaType::QString) return {};
  QSet<int64_t> ids;
  for (const QString& element : stored.toStringList()) {
    const auto id = browser::strictInt64(element);
    if (!id) return {};
    ids.insert(*id);
  }
  return ids;
}

SidebarModel::SidebarModel(LibraryCatalog& catalog, UserDefaults& defaults, Filing filing, QObject* parent)
    : KeyedRowsModel(parent),
      catalog_(catalog),
      defaults_(defaults),
      filing_(std::move(filing)),
      expandedFolders_(expandedFoldersFrom(defaults.value(expandedFoldersKey))) {
  for (const auto change :
       {&LibraryCatalog::allFoldersChanged, &LibraryCatalog::allBookmarkFoldersChanged, &LibraryCatalog::allTagsChanged,
        &LibraryCatalog::speakersChanged, &LibraryCatalog::folderCountsChanged, &LibraryCatalog::unfiledCountChanged,
        &LibraryCatalog::allCountChanged, &LibraryCatalog::tagCountsChanged,
        &LibraryCatalog::bookmarkFolderCountsChanged, &LibraryCatalog::unfiledBookmarksCountChanged,
        &LibraryCatalog::allBookmarksCountChanged}) {
    connect(&catalog_, change, this, &SidebarModel::scheduleRefresh);
  }
  if (!expandedFolders_.isEmpty()) saveExpandedFolders();
  refresh();
}

// A refresh of the catalogue changes many counts at once: the rows follow once, after it.
void SidebarModel::scheduleRefresh() {
  if (refreshPending_) return;
  refreshPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (refreshPending_) refresh();
      },
      Qt::QueuedConnection);
}

void SidebarModel::refresh() {
  refreshPending_ = false;
  // The meetings pane says the library is unavailable instead of listing it; no badge counts what it does not show.
  const bool countsShown = !LibraryAccess::problem();
  for (int section = 0; section < sectionCount; ++section) {
    replaceRows(sections_[section], index(section, 0), rowsOf(Section(section), countsShown));
  }
  if (onRefreshed_) onRefreshed_();
}

QList<SidebarRow> SidebarModel::rowsOf(Section section, bool countsShown) const {
  SectionRows rows(countsShown);
  switch (section) {
    case Section::browse:
      rows.add(QStringLiteral("all"), QStringLiteral("All meetings"), QStringLiteral("tray.full"), accent(),
               catalog_.allCount(), LibraryFilter::all());
      rows.add(QStringLiteral("unfiled"), QStringLiteral("Unfiled"), QStringLiteral("tray"), accent(),
               catalog_.unfiledCount(), LibraryFilter::unfiled(), DropTarget::unfiledMeetings);
      break;
    case Section::folders:
      for (const browser::FolderRow& row : browser::folderRows(catalog_.allFolders(), expandedFolders_)) {
        SidebarRow& added = rows.add(keyed("folder", row.folder.id), row.folder.name, QStringLiteral("folder"), accent(),
                                     countOf(catalog_.folderCounts(), row.folder.id),
                                     LibraryFilter::folder(row.folder.id), DropTarget::meetingFolder);
        added.depth = row.depth * folderIndent;
        added.chevron = row.hasChildren ? (expandedFolders_.contains(row.folder.id) ? 2 : 1) : 0;
        added.folderID = row.folder.id;
      }
      break;
    case Section::tags:
      if (catalog_.allTags().isEmpty()) rows.addPlaceholder(QStringLiteral("No tags yet"));
      for (const Tag& tag : catalog_.allTags()) {
        rows.add(keyed("tag", tag.id), tag.name, QStringLiteral("tag"), secondary(), countOf(catalog_.tagCounts(), tag.id),
                 LibraryFilter::tag(tag.id));
      }
      break;
    case Section::speakers:
      if (catalog_.speakers().isEmpty()) rows.addPlaceholder(QStringLiteral("No speakers yet"));
      for (const SpeakerCount& speaker : catalog_.speakers()) {
        rows.add(QStringLiteral("speaker:") + speaker.speaker, speaker.speaker, QStringLiteral("person.crop.circle"),
                 secondary(), speaker.meetingCount, LibraryFilter::speaker(speaker.speaker));
      }
      break;
    case Section::bookmarks:
      rows.add(QStringLiteral("allBookmarks"), QStringLiteral("All bookmarks"), QStringLiteral("bookmark.fill"), orange(),
               catalog_.allBookmarksCount(), LibraryFilter::allBookmarks());
      rows.add(QStringLiteral("unfiledBookmarks"), QStringLiteral("Unfiled"), QStringLiteral("bookmark.slash"), orange(),
               catalog_.unfiledBookmarksCount(), LibraryFilter::unfiledBookmarks(), DropTarget::unfiledBookmarks);
      for (const browser::BookmarkFolderRow& row : browser::bookmarkFolderRows(catalog_.allBookmarkFolders())) {
        SidebarRow& added = rows.add(keyed("bookmarkFolder", row.folder.id), row.folder.name, QStringLiteral("bookmark"),
                                     orange(), countOf(catalog_.bookmarkFolderCounts(), row.folder.id),
                                     LibraryFilter::bookmarkFolder(row.folder.id), DropTarget::bookmarkFolder);
        added.depth = row.depth * bookmarkFolderIndent;
        added.folderID = row.folder.id;
      }
      break;
  }
  return rows.take();
}

// The tree.

QModelIndex SidebarModel::index(int row, int column, const QModelIndex& parent) const {
  if (!hasIndex(row, column, parent)) return {};
  return createIndex(row, column, parent.isValid() ? quintptr(parent.row()) + 1 : headerID);
}

QModelIndex SidebarModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || child.internalId() == headerID) return {};
  return createIndex(int(child.internalId() - 1), 0, headerID);
}

int SidebarModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return sectionCount;
  if (parent.internalId() != headerID || parent.column() != 0) return 0;
  return int(sections_[parent.row()].size());
}

int SidebarModel::columnCount(const QModelIndex&) const { return 1; }

const SidebarRow* SidebarModel::rowAt(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this || index.internalId() == headerID) return nullptr;
  return &sections_[index.internalId() - 1].at(index.row());
}

QVariant SidebarModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const SidebarRow* row = rowAt(index);
  if (row == nullptr) {
    if (role == Qt::DisplayRole) return sectionTitle(Section(index.row()));
    if (role == kindRole) return int(Kind::section);
    return role == sectionRole ? QVariant(index.row()) : QVariant();
  }
  const bool isFilter = row->filter.has_value();
  switch (role) {
    case Qt::DisplayRole:
      return row->title;
    case kindRole:
      return int(isFilter ? Kind::filter : Kind::placeholder);
    case sectionRole:
      return int(index.internalId() - 1);
    default:
      break;
  }
  if (!isFilter) return {};
  switch (role) {
    case symbolRole:
      return row->symbol;
    case tintRole:
      return row->tint;
    case countRole:
      return QVariant::fromValue<qint64>(row->count);
    case depthRole:
      return row->depth;
    case chevronRole:
      return row->chevron ? QVariant(*row->chevron) : QVariant();
    case folderIDRole:
      return row->folderID ? QVariant::fromValue<qint64>(*row->folderID) : QVariant();
    case dropRole:
      return int(row->drop);
    default:
      return {};
  }
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  const SidebarRow* row = rowAt(index);
  if (row == nullptr || !row->filter) return Qt::ItemIsEnabled;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (row->drop == DropTarget::meetingFolder) flags |= Qt::ItemIsDragEnabled;
  if (row->drop != DropTarget::none) flags |= Qt::ItemIsDropEnabled;
  return flags;
}

std::optional<LibraryFilter> SidebarModel::filterAt(const QModelIndex& index) const {
  const SidebarRow* row = rowAt(index);
  return row != nullptr ? row->filter : std::nullopt;
}

QModelIndex SidebarModel::indexOf(const LibraryFilter& filter) const {
  for (int section = 0; section < sectionCount; ++section) {
    const auto found = std::ranges::find(sections_[section], std::optional(filter), &SidebarRow::filter);
    if (found != sections_[section].end()) {
      return index(int(found - sections_[section].begin()), 0, sectionIndex(Section(section)));
    }
  }
  return {};
}

QModelIndex SidebarModel::sectionIndex(Section section) const { return index(int(section), 0); }

QModelIndexList SidebarModel::choosableRows() const {
  QModelIndexList choosable;
  for (int section = 0; section < sectionCount; ++section) {
    if (!sectionExpanded(Section(section))) continue;
    const QModelIndex parent = sectionIndex(Section(section));
    for (int row = 0; row < sections_[section].size(); ++row) {
      if (sections_[section][row].filter) choosable.append(index(row, 0, parent));
    }
  }
  return choosable;
}

bool SidebarModel::isCollapsible(Section section) {
  return section == Section::folders || section == Section::tags || section == Section::speakers;
}

bool SidebarModel::sectionExpanded(Section section) const {
  return !isCollapsible(section) || defaults_.value(sectionKey(section), true).toBool();
}

void SidebarModel::setSectionExpanded(Section section, bool expanded) {
  if (isCollapsible(section)) defaults_.setValue(sectionKey(section), expanded);
}

void SidebarModel::toggleExpand(int64_t folderID) {
  if (!expandedFolders_.remove(folderID)) expandedFolders_.insert(folderID);
  saveExpandedFolders();
  refresh();
}

void SidebarModel::expandFolder(int64_t folderID) {
  if (expandedFolders_.contains(folderID)) return;
  expandedFolders_.insert(folderID);
  saveExpandedFolders();
  refresh();
}

void SidebarModel::saveExpandedFolders() {
  QStringList ids;
  for (const int64_t id : expandedFolders_) ids.append(QString::number(id));
  defaults_.setValue(expandedFoldersKey, ids);
}

// Drops.

bool SidebarModel::drop(const QModelIndex& target, const QStringList& texts) {
  // Read first: a move changes the rows, and may take `target` with them.
  const auto kind = DropTarget(target.data(dropRole).toInt());
  const QVariant folderID = target.data(folderIDRole);
  switch (kind) {
    case DropTarget::meetingFolder:
      return dropOnFolder(folderID.toLongLong(), texts);
    case DropTarget::unfiledMeetings:
      return dropOnUnfiled(texts);
    case DropTarget::unfiledBookmarks:
      return moveDroppedBookmarks(texts, std::nullopt);
    case DropTarget::bookmarkFolder:
      return moveDroppedBookmarks(texts, folderID.toLongLong());
    case DropTarget::none:
      return false;
  }
  return false;
}

bool SidebarModel::dropOnFolder(int64_t folderID, const QStringList& texts) {
  bool moved = false;
  for (const QString& text : texts) {
    if (const auto dragged = browser::folderPayloadID(text)) {
      const QList<Folder>& all = catalog_.allFolders();
      const auto folder = std::ranges::find(all, *dragged, &Folder::id);
      if (folder == all.end()) continue;
      moved = filing_.moveFolder(*folder, folderID) || moved;
      expandFolder(folderID);
    } else {
      moved = filing_.moveMeeting(text, folderID) || moved;
    }
  }
  return moved;
}

bool SidebarModel::dropOnUnfiled(const QStringList& texts) {
  bool moved = false;
  for (const QString& text : texts) {
    if (!browser::folderPayloadID(text)) moved = filing_.moveMeeting(text, 0) || moved;
  }
  return moved;
}

bool SidebarModel::moveDroppedBookmarks(const QStringList& texts, std::optional<int64_t> folderID) {
  bool moved = false;
  for (const QString& text : texts) {
    if (const auto bookmarkID = browser::strictInt64(text)) {
      filing_.moveBookmark(*bookmarkID, folderID);
      moved = true;
    }
  }
  return moved;
}

QStringList SidebarModel::mimeTypes() const { return {QStringLiteral("text/plain")}; }

QMimeData* SidebarModel::mimeData(const QModelIndexList& indexes) const {
  QStringList payloads;
  for (const QModelIndex& index : indexes) {
    const SidebarRow* row = rowAt(index);
    if (row != nullptr && row->drop == DropTarget::meetingFolder) payloads.append(browser::folderPayload(*row->folderID));
  }
  if (payloads.isEmpty()) return nullptr;
  auto* data = new QMimeData;
  data->setText(payloads.join(QLatin1Char('\n')));
  return data;
}

bool SidebarModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int row, int, const QModelIndex& parent) const {
  return row < 0 && data->hasText() && DropTarget(parent.data(dropRole).toInt()) != DropTarget::none;
}

bool SidebarModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                                const QModelIndex& parent) {
  if (!canDropMimeData(data, action, row, column, parent)) return false;
  return drop(parent, browser::payloadItems(data->text()));
}

}  // namespace minutari::app
