#include "app/browser/SidebarModel.h"

#include "app/browser/MeetingFiling.h"
#include "app/browser/SidebarRows.h"
#include "app/library/LibraryAccess.h"
#include "app/library/LibraryModel.h"
#include "app/support/UserDefaults.h"

#include <QApplication>
#include <QMimeData>
#include <QPalette>

namespace minutari::app {

namespace {

const QString expandedFoldersKey = QStringLiteral("sidebar.expandedFolders");

QString sectionKey(SidebarModel::Section section) {
  switch (section) {
    case SidebarModel::Section::folders:
      return QStringLiteral("sidebar.foldersExpanded");
    case SidebarModel::Section::tags:
      return QStringLiteral("sidebar.tagsExpanded");
    case SidebarModel::Section::speakers:
      return QStringLiteral("sidebar.speakersExpanded");
    default:
      return {};
  }
}

QColor accent() { return QColor(0x25, 0x63, 0xEB); }
QColor orange() { return QColor(0xF5, 0x9E, 0x0B); }
QColor secondary() { return QApplication::palette().color(QPalette::PlaceholderText); }

int64_t countOf(const LibraryCatalog::Counts& counts, int64_t id) { return counts.value(id, 0); }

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

SidebarModel::SidebarModel(LibraryModel& library, UserDefaults& defaults, QObject* parent)
    : QStandardItemModel(parent),
      library_(library),
      defaults_(defaults),
      expandedFolders_(expandedFoldersFrom(defaults.value(expandedFoldersKey))) {
  library_.connectChanges(this, &SidebarModel::scheduleRebuild, &LibraryCatalog::allFoldersChanged,
                          &LibraryCatalog::allBookmarkFoldersChanged, &LibraryCatalog::allTagsChanged,
                          &LibraryCatalog::speakersChanged, &LibraryCatalog::folderCountsChanged,
                          &LibraryCatalog::unfiledCountChanged, &LibraryCatalog::allCountChanged,
                          &LibraryCatalog::tagCountsChanged, &LibraryCatalog::bookmarkFolderCountsChanged,
                          &LibraryCatalog::unfiledBookmarksCountChanged, &LibraryCatalog::allBookmarksCountChanged);
  if (!expandedFolders_.isEmpty()) saveExpandedFolders();
  rebuild();
}

// A refresh changes many counts at once: one rebuild after it.
void SidebarModel::scheduleRebuild() {
  if (rebuildPending_) return;
  rebuildPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (rebuildPending_) rebuild();
      },
      Qt::QueuedConnection);
}

void SidebarModel::rebuild() {
  rebuildPending_ = false;
  // The meetings pane says the library is unavailable instead of listing it; no badge counts what it does not show.
  countsShown_ = !LibraryAccess::problem();
  clear();
  filters_.clear();
  QStandardItem* browse = addSection(Section::browse, QStringLiteral("Browse"));
  addFilterRow(browse, QStringLiteral("All meetings"), QStringLiteral("tray.full"), accent(),
               library_.catalog().allCount(), LibraryFilter::all())
      ->setData(int(DropTarget::none), dropRole);
  addFilterRow(browse, QStringLiteral("Unfiled"), QStringLiteral("tray"), accent(), library_.catalog().unfiledCount(),
               LibraryFilter::unfiled())
      ->setData(int(DropTarget::unfiledMeetings), dropRole);

  QStandardItem* folders = addSection(Section::folders, QStringLiteral("Folders"));
  for (const browser::FolderRow& row : browser::folderRows(library_.catalog().allFolders(), expandedFolders_)) {
    QStandardItem* item =
        addFilterRow(folders, row.folder.name, QStringLiteral("folder"), accent(),
                     countOf(library_.catalog().folderCounts(), row.folder.id), LibraryFilter::folder(row.folder.id));
    item->setData(row.depth * folderIndent, depthRole);
    item->setData(row.hasChildren ? (expandedFolders_.contains(row.folder.id) ? 2 : 1) : 0, chevronRole);
    item->setData(QVariant::fromValue<qint64>(row.folder.id), folderIDRole);
    item->setData(int(DropTarget::meetingFolder), dropRole);
    item->setDragEnabled(true);
  }

  QStandardItem* tags = addSection(Section::tags, QStringLiteral("Tags"));
  if (library_.catalog().allTags().isEmpty()) addPlaceholder(tags, QStringLiteral("No tags yet"));
  for (const Tag& tag : library_.catalog().allTags()) {
    addFilterRow(tags, tag.name, QStringLiteral("tag"), secondary(), countOf(library_.catalog().tagCounts(), tag.id),
                 LibraryFilter::tag(tag.id));
  }

  QStandardItem* speakers = addSection(Section::speakers, QStringLiteral("Speakers"));
  if (library_.catalog().speakers().isEmpty()) addPlaceholder(speakers, QStringLiteral("No speakers yet"));
  for (const SpeakerCount& speaker : library_.catalog().speakers()) {
    addFilterRow(speakers, speaker.speaker, QStringLiteral("person.crop.circle"), secondary(), speaker.meetingCount,
                 LibraryFilter::speaker(speaker.speaker));
  }

  QStandardItem* bookmarks = addSection(Section::bookmarks, QStringLiteral("Bookmarks"));
  addFilterRow(bookmarks, QStringLiteral("All bookmarks"), QStringLiteral("bookmark.fill"), orange(),
               library_.catalog().allBookmarksCount(), LibraryFilter::allBookmarks());
  addFilterRow(bookmarks, QStringLiteral("Unfiled"), QStringLiteral("bookmark.slash"), orange(),
               library_.catalog().unfiledBookmarksCount(), LibraryFilter::unfiledBookmarks())
      ->setData(int(DropTarget::unfiledBookmarks), dropRole);
  for (const browser::BookmarkFolderRow& row : browser::bookmarkFolderRows(library_.catalog().allBookmarkFolders())) {
    QStandardItem* item = addFilterRow(bookmarks, row.folder.name, QStringLiteral("bookmark"), orange(),
                                       countOf(library_.catalog().bookmarkFolderCounts(), row.folder.id),
                                       LibraryFilter::bookmarkFolder(row.folder.id));
    item->setData(row.depth * bookmarkFolderIndent, depthRole);
    item->setData(QVariant::fromValue<qint64>(row.folder.id), folderIDRole);
    item->setData(int(DropTarget::bookmarkFolder), dropRole);
  }
  if (onRebuilt_) onRebuilt_();
}

QStandardItem* SidebarModel::addSection(Section section, const QString& title) {
  auto* item = new QStandardItem(title);
  item->setData(int(Kind::section), kindRole);
  item->setData(int(section), sectionRole);
  item->setFlags(Qt::ItemIsEnabled);
  appendRow(item);
  return item;
}

QStandardItem* SidebarModel::addFilterRow(QStandardItem* section, const QString& title, const QString& symbol,
                                          const QColor& tint, int64_t count, const LibraryFilter& filter) {
  auto* item = new QStandardItem(title);
  item->setData(int(Kind::filter), kindRole);
  item->setData(section->data(sectionRole), sectionRole);
  item->setData(symbol, symbolRole);
  item->setData(tint, tintRole);
  item->setData(QVariant::fromValue<qint64>(countsShown_ ? count : 0), countRole);
  item->setData(0, depthRole);
  item->setData(int(filters_.size()), filterRole);
  item->setData(int(DropTarget::none), dropRole);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  filters_.append(filter);
  section->appendRow(item);
  return item;
}

void SidebarModel::addPlaceholder(QStandardItem* section, const QString& text) {
  auto* item = new QStandardItem(text);
  item->setData(int(Kind::placeholder), kindRole);
  item->setData(section->data(sectionRole), sectionRole);
  item->setFlags(Qt::ItemIsEnabled);
  section->appendRow(item);
}

std::optional<LibraryFilter> SidebarModel::filterAt(const QModelIndex& index) const {
  const QVariant at = index.data(filterRole);
  if (!at.isValid()) return std::nullopt;
  return filters_.value(at.toInt());
}

QModelIndex SidebarModel::indexOf(const LibraryFilter& filter) const {
  for (int s = 0; s < rowCount(); ++s) {
    const QModelIndex section = index(s, 0);
    for (int r = 0; r < rowCount(section); ++r) {
      const QModelIndex row = index(r, 0, section);
      if (filterAt(row) == filter) return row;
    }
  }
  return {};
}

QModelIndex SidebarModel::sectionIndex(Section section) const { return index(int(section), 0); }

QModelIndexList SidebarModel::choosableRows() const {
  QModelIndexList choosable;
  for (int section = 0; section < rowCount(); ++section) {
    const QModelIndex parent = index(section, 0);
    if (!sectionExpanded(Section(section))) continue;
    for (int row = 0; row < rowCount(parent); ++row) {
      const QModelIndex at = index(row, 0, parent);
      if (at.data(filterRole).isValid()) choosable.append(at);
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
  rebuild();
}

void SidebarModel::expandFolder(int64_t folderID) {
  if (expandedFolders_.contains(folderID)) return;
  expandedFolders_.insert(folderID);
  saveExpandedFolders();
  rebuild();
}

void SidebarModel::saveExpandedFolders() {
  QStringList ids;
  for (const int64_t id : expandedFolders_) ids.append(QString::number(id));
  defaults_.setValue(expandedFoldersKey, ids);
}

// Drops.

bool SidebarModel::drop(const QModelIndex& target, const QStringList& texts) {
  // Read first: a move rebuilds the rows, and `target` with them.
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
      const QList<Folder>& all = library_.catalog().allFolders();
      const auto folder = std::ranges::find(all, *dragged, &Folder::id);
      if (folder == all.end()) continue;
      moved = library_.moveFolder(*folder, folderID) || moved;
      expandFolder(folderID);
    } else {
      moved = moveMeetingToFolder(library_, text, folderID) || moved;
    }
  }
  return moved;
}

bool SidebarModel::dropOnUnfiled(const QStringList& texts) {
  bool moved = false;
  for (const QString& text : texts) {
    if (!browser::folderPayloadID(text)) moved = moveMeetingToFolder(library_, text, 0) || moved;
  }
  return moved;
}

bool SidebarModel::moveDroppedBookmarks(const QStringList& texts, std::optional<int64_t> folderID) {
  bool moved = false;
  for (const QString& text : texts) {
    if (const auto bookmarkID = browser::strictInt64(text)) {
      library_.moveBookmark(*bookmarkID, folderID);
      moved = true;
    }
  }
  return moved;
}

Qt::ItemFlags SidebarModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QStandardItemModel::flags(index);
  if (DropTarget(index.data(dropRole).toInt()) != DropTarget::none) flags |= Qt::ItemIsDropEnabled;
  return flags;
}

QStringList SidebarModel::mimeTypes() const { return {QStringLiteral("text/plain")}; }

QMimeData* SidebarModel::mimeData(const QModelIndexList& indexes) const {
  QStringList payloads;
  for (const QModelIndex& index : indexes) {
    if (DropTarget(index.data(dropRole).toInt()) == DropTarget::meetingFolder) {
      payloads.append(browser::folderPayload(index.data(folderIDRole).toLongLong()));
    }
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
