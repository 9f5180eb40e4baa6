#include "app/browser/BookmarksPane.h"

#include "app/browser/BookmarkListModel.h"
#include "app/browser/BrowserTexts.h"
#include "app/browser/EmptyState.h"
#include "app/browser/RowPainting.h"
#include "app/browser/SearchHighlight.h"
#include "app/browser/TextSheet.h"
#include "app/library/LibraryModel.h"
#include "app/support/MenuText.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>

namespace minutari::app {

namespace {

constexpr int margin = 10;
constexpr int verticalMargin = 7;
constexpr int quoteLines = 3;
constexpr int noteLines = 2;

QString sortLabel(BookmarkSort sort) {
  switch (sort) {
    case BookmarkSort::added:
      return QStringLiteral("Date added");
    case BookmarkSort::meetingDate:
      return QStringLiteral("Meeting date");
    case BookmarkSort::speaker:
      return QStringLiteral("Speaker");
    case BookmarkSort::alpha:
      return QStringLiteral("Alphabetical");
  }
  return {};
}

// The quote, a line with the speaker, the meeting and the position, and the note in italics.
class BookmarkRowDelegate : public QStyledItemDelegate {
 public:
  BookmarkRowDelegate(BookmarkListModel& bookmarks, QObject* parent)
      : QStyledItemDelegate(parent), bookmarks_(bookmarks) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const Bookmark& bookmark = bookmarks_.visible().at(index.row());
    painter->save();
    RowPainting::background(*painter, option);
    const QRect area = option.rect.adjusted(margin, verticalMargin, -margin, -verticalMargin);
    painter->setPen(RowPainting::primary(option));
    int y = area.top() + SearchHighlight::draw(*painter, area, {bookmark.quote, {}}, option.font, quoteLines) + 3;
    const QFont small = RowPainting::smallCaption(option.font);
    const QColor secondary = RowPainting::secondary(option);
    int x = area.left();
    if (!bookmark.speaker.isEmpty()) {
      x = RowPainting::text(*painter, bookmark.speaker, x, y, area.right(),
                            RowPainting::headline(RowPainting::caption(option.font)), secondary);
      x = RowPainting::text(*painter, QStringLiteral(" · "), x, y, area.right(), small, secondary);
    }
    const QString title = bookmark.meetingTitle.isEmpty() ? QStringLiteral("Recording") : bookmark.meetingTitle;
    x = RowPainting::text(*painter, title + QStringLiteral(" · "), x, y, area.right(), small, secondary);
    QColor tertiary = secondary;
    tertiary.setAlphaF(0.45F);
    RowPainting::text(*painter, browser::positionText(bookmark.startMs), x, y, area.right(), small, tertiary);
    if (!bookmark.note.isEmpty()) {
      y += QFontMetrics(small).height() + 3;
      QFont italic = RowPainting::caption(option.font);
      italic.setItalic(true);
      painter->setPen(secondary);
      SearchHighlight::draw(*painter, QRect(area.left(), y, area.width(), area.bottom() - y), {bookmark.note, {}},
                            italic, noteLines);
    }
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const Bookmark& bookmark = bookmarks_.visible().at(index.row());
    const QFontMetrics body(option.font);
    const int width = std::max(100, option.rect.width() - 2 * margin);
    const int quoteHeight =
        std::min(body.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, bookmark.quote).height(),
                 quoteLines * body.lineSpacing());
    int height = 2 * verticalMargin + quoteHeight + 3 + QFontMetrics(RowPainting::smallCaption(option.font)).height();
    if (!bookmark.note.isEmpty()) {
      const QFontMetrics caption(RowPainting::caption(option.font));
      height += 3 + std::min(caption.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, bookmark.note).height(),
                             noteLines * caption.lineSpacing());
    }
    return {280, height};
  }

 private:
  BookmarkListModel& bookmarks_;
};

}  // namespace

BookmarksPane::BookmarksPane(LibraryModel& model, QWidget* parent)
    : QWidget(parent), model_(model), bookmarks_(new BookmarkListModel(model.list(), model.search(), this)) {
  setObjectName(QStringLiteral("bookmarksPane"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(10, 6, 10, 6);
  count_ = new QLabel(this);
  count_->setFont(RowPainting::caption(font()));
  count_->setForegroundRole(QPalette::PlaceholderText);
  bar->addWidget(count_);
  bar->addStretch();
  sort_ = new QComboBox(this);
  sort_->setToolTip(QStringLiteral("Sort"));
  sort_->setAccessibleName(sort_->toolTip());
  for (const BookmarkSort sort : allBookmarkSorts) sort_->addItem(sortLabel(sort), int(sort));
  sort_->setCurrentIndex(int(model_.list().bookmarkSort()));
  bar->addWidget(sort_);
  column->addLayout(bar);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Plain);
  divider->setForegroundRole(QPalette::Mid);
  column->addWidget(divider);

  stack_ = new QStackedWidget(this);
  list_ = new QListView(stack_);
  list_->setAccessibleName(QStringLiteral("Bookmarks"));
  list_->setModel(bookmarks_);
  list_->setItemDelegate(new BookmarkRowDelegate(*bookmarks_, list_));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setDragEnabled(true);
  list_->setDragDropMode(QAbstractItemView::DragOnly);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  empty_ = new EmptyState(QStringLiteral("bookmark"), QStringLiteral("No bookmarks"), stack_);
  stack_->addWidget(list_);
  stack_->addWidget(empty_);
  column->addWidget(stack_, 1);
  setMinimumWidth(280);

  connect(sort_, &QComboBox::activated, this, [this](int index) {
    if (const auto sort = bookmarkSortFromRaw(sort_->itemData(index).toInt())) model_.list().setBookmarkSort(*sort);
  });
  connect(&model_.list(), &MeetingList::bookmarkSortChanged, this, [this] {
    sort_->setCurrentIndex(int(model_.list().bookmarkSort()));
    model_.list().refreshBookmarks();
  });
  // Every move of the highlight opens its bookmark, by mouse or by the arrow keys alike; not while the list
  // changes, when the highlight moves off a row that left.
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
    if (index.isValid() && !bookmarks_->replacingRows()) choose(index.data(BookmarkListModel::idRole).toLongLong());
  });
  connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const QModelIndex index = list_->indexAt(at);
    if (index.isValid()) menu(bookmarks_->visible().at(index.row()))->exec(list_->viewport()->mapToGlobal(at));
  });
  // After the model took the new list.
  connect(&model_.list(), &MeetingList::bookmarksChanged, this, &BookmarksPane::showContent);
  connect(&model_.search(), &MeetingSearch::searchQueryChanged, this, &BookmarksPane::showContent);
  showContent();
  model_.list().refreshBookmarks();
}

void BookmarksPane::showContent() {
  count_->setText(browser::bookmarkCountText(bookmarks_->visible().size()));
  empty_->setDescription(model_.search().searchQuery().isEmpty()
                             ? QStringLiteral("Select a phrase in a transcript and choose Bookmark.")
                             : QStringLiteral("No bookmarks match your search."));
  stack_->setCurrentWidget(bookmarks_->visible().isEmpty() ? static_cast<QWidget*>(empty_) : list_);
  const auto& visible = bookmarks_->visible();
  const auto found = selectedBookmarkID_ ? std::ranges::find(visible, *selectedBookmarkID_, &Bookmark::id) : visible.end();
  if (found != visible.end()) {
    list_->setCurrentIndex(bookmarks_->index(int(found - visible.begin())));
  } else {
    list_->selectionModel()->clear();
  }
}

void BookmarksPane::choose(int64_t bookmarkID) {
  if (selectedBookmarkID_ == bookmarkID) return;
  selectedBookmarkID_ = bookmarkID;
  const QList<Bookmark>& all = model_.list().bookmarks();
  const auto found = std::ranges::find(all, bookmarkID, &Bookmark::id);
  if (found != all.end()) model_.openBookmark(*found);
}

std::unique_ptr<QMenu> BookmarksPane::menu(const Bookmark& bookmark) {
  auto menu = std::make_unique<QMenu>();
  menu->addAction(QStringLiteral("Open"), this, [this, bookmark] { model_.openBookmark(bookmark); });
  QMenu* folders = menu->addMenu(QStringLiteral("Move to folder"));
  folders->addAction(QStringLiteral("Unfiled"), this, [this, id = bookmark.id] { model_.moveBookmark(id, std::nullopt); });
  folders->addSeparator();
  for (const BookmarkFolder& folder : model_.catalog().allBookmarkFolders()) {
    folders->addAction(shownAsWritten(folder.name), this,
                       [this, id = bookmark.id, folderID = folder.id] { model_.moveBookmark(id, folderID); });
  }
  menu->addAction(bookmark.note.isEmpty() ? QStringLiteral("Add note…") : QStringLiteral("Edit note…"), this,
                  [this, bookmark] { startNote(bookmark); });
  menu->addSeparator();
  menu->addAction(QStringLiteral("Delete"), this, [this, bookmark] { model_.deleteBookmark(bookmark); })
      ->setProperty("destructive", true);
  return menu;
}

void BookmarksPane::startNote(const Bookmark& bookmark) {
  noteSheet_ = openTextSheet(this,
                             {QStringLiteral("Bookmark note"), QStringLiteral("Note"), QStringLiteral("Save"), 380, 320,
                              false, 3, 6},
                             bookmark.note, [this, id = bookmark.id](const QString& note) {
                               model_.list().updateBookmarkNote(id, note);
                               return true;
                             });
}

}  // namespace minutari::app
