#include "app/browser/LibraryToolbar.h"

#include "app/browser/BrowserTexts.h"
#include "app/library/LibraryModel.h"
#include "app/platform/symbols/Symbols.h"
#include "app/support/MenuButton.h"
#include "app/support/PlainToolTip.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>

namespace minutari::app {

namespace {

constexpr int maxScopeWidth = 260;

}  // namespace

LibraryToolbar::LibraryToolbar(LibraryModel& model, Actions actions, QWidget* parent)
    : QToolBar(parent), model_(model), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("LibraryToolbar"));
  setMovable(false);
  setFloatable(false);
  setToolButtonStyle(Qt::ToolButtonIconOnly);
  setContextMenuPolicy(Qt::PreventContextMenu);

  connect(addButton(QStringLiteral("toggleSidebar"), QStringLiteral("Sidebar"), QStringLiteral("Show or hide the sidebar"),
                    QStringLiteral("sidebar.left"), QStringLiteral("Toggle sidebar")),
          &QToolButton::clicked, this, [this] { actions_.toggleSidebar(); });

  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("LibrarySearch"));
  // The same scope the "No matches" page names.
  search_->setPlaceholderText(QStringLiteral("Search meetings"));
  search_->setAccessibleName(search_->placeholderText());
  search_->setToolTip(QStringLiteral("Search titles, summaries, people and transcripts"));
  search_->setClearButtonEnabled(true);
  search_->setMinimumWidth(240);
  search_->setMaximumWidth(320);
  QAction* magnifier = search_->addAction(
      symbols::icon(QStringLiteral("magnifyingglass"), palette().color(QPalette::PlaceholderText)), QLineEdit::LeadingPosition);
  // The field shows its icons as buttons, which a screen reader reads out by their actions' texts; pressed,
  // this one leads to the field it marks rather than doing nothing.
  magnifier->setText(search_->placeholderText());
  connect(magnifier, &QAction::triggered, search_, [this] { search_->setFocus(Qt::OtherFocusReason); });
  addWidget(search_);
  // Before the focused control sees the keys: the sidebar would take them as the start of a row's name.
  auto* find = new QShortcut(QKeySequence::Find, this);
  find->setContext(Qt::WindowShortcut);
  connect(find, &QShortcut::activated, search_, [this] {
    search_->setFocus(Qt::ShortcutFocusReason);
    search_->selectAll();
  });
  search_->installEventFilter(this);
  // Toolbar items show and hide through their actions.
  scope_ = new QLabel(this);
  scope_->setObjectName(QStringLiteral("searchScope"));
  scope_->setTextFormat(Qt::PlainText);
  scope_->setForegroundRole(QPalette::PlaceholderText);
  scope_->setContentsMargins(6, 0, 6, 0);
  scopeItem_ = addWidget(scope_);
  searchAll_ = new QToolButton(this);
  searchAll_->setObjectName(QStringLiteral("searchAllMeetings"));
  searchAll_->setText(QStringLiteral("Search all meetings"));
  searchAll_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  searchAllItem_ = addWidget(searchAll_);
  connect(searchAll_, &QToolButton::clicked, this, [this] {
    model_.list().setFilter(LibraryFilter::all());
    model_.search().runSearch();
  });
  auto* spacer = new QWidget(this);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  addWidget(spacer);

  QToolButton* import = addButton(QStringLiteral("LibraryImport"), QStringLiteral("Import"),
                                  QStringLiteral("Import a recording or a .mnut meeting bundle"),
                                  QStringLiteral("square.and.arrow.down"), QStringLiteral("Import"));
  importMenu_ = new QMenu(import);
  importMenu_->addAction(QStringLiteral("Import Recording…"), this, [this] { actions_.importRecording(); });
  importMenu_->addAction(QStringLiteral("Import Meeting Bundle…"), this, [this] { actions_.importBundle(); });
  openMenuOnClick(*import, importMenu_);

  connect(addButton(QStringLiteral("LibraryExport"), QStringLiteral("Export"),
                    QStringLiteral("Export the selected meetings to a .mnut bundle"), QStringLiteral("square.and.arrow.up"),
                    QStringLiteral("Export selected meetings")),
          &QToolButton::clicked, this, [this] { actions_.exportBundle(); });

  QToolButton* view = addButton(QStringLiteral("LibraryViewOptions"), QStringLiteral("View"), QStringLiteral("View options"),
                                QStringLiteral("line.3.horizontal.decrease.circle"), QStringLiteral("View options"));
  viewMenu_ = new QMenu(view);
  connect(viewMenu_, &QMenu::aboutToShow, this, &LibraryToolbar::rebuildViewMenu);
  openMenuOnClick(*view, viewMenu_);

  connect(addButton(QStringLiteral("LibraryRefresh"), QStringLiteral("Refresh"), QStringLiteral("Refresh list"),
                    QStringLiteral("arrow.clockwise"), QStringLiteral("Refresh list")),
          &QToolButton::clicked, this, [this] { actions_.refresh(); });

  // Field to model on the user's edits (the clear button's too), model to field only when they differ,
  // so the cursor stays where it is while typing.
  connect(search_, &QLineEdit::textEdited, this, &LibraryToolbar::takeTypedQuery);
  connect(search_, &QLineEdit::returnPressed, this, [this] {
    model_.search().setSearchQuery(search_->text());
    model_.search().runSearch();
  });
  connect(&model_.search(), &MeetingSearch::searchQueryChanged, this, [this] {
    if (search_->text() != model_.search().searchQuery()) search_->setText(model_.search().searchQuery());
  });
  search_->setText(model_.search().searchQuery());
  model_.connectChanges(this, &LibraryToolbar::showSearchScope, &MeetingSearch::searchQueryChanged,
                        &MeetingList::filterChanged, &LibraryCatalog::allBookmarkFoldersChanged);
  showSearchScope();
}

bool LibraryToolbar::eventFilter(QObject* watched, QEvent* event) {
  if (watched != search_ || event->type() != QEvent::KeyPress) return QToolBar::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
    actions_.enterShownList();
    return true;
  }
  if (key->key() == Qt::Key_Escape && !search_->text().isEmpty()) {
    search_->clear();
    takeTypedQuery(QString());
    return true;
  }
  return QToolBar::eventFilter(watched, event);
}

void LibraryToolbar::takeTypedQuery(const QString& text) {
  model_.search().setSearchQuery(text);
  if (text.isEmpty()) model_.search().clearSearch();
}

// The sidebar keeps its row chosen during a search, so the scope is said where the search is typed, and
// read out with the field.
void LibraryToolbar::showSearchScope() {
  const LibraryFilter& filter = model_.list().filter();
  QString folderName;
  if (const auto* folder = filter.as<LibraryFilter::BookmarkFolder>()) {
    for (const BookmarkFolder& listed : model_.catalog().allBookmarkFolders()) {
      if (listed.id == folder->id) folderName = listed.name;
    }
  }
  const bool searching = !model_.search().searchQuery().isEmpty();
  const QString scope = searching ? browser::searchScopeText(filter, folderName) : QString();
  // A long folder name is cut in its middle; the whole text is the label's tool tip and the field's description.
  scope_->setText(scope_->fontMetrics().elidedText(scope, Qt::ElideMiddle, maxScopeWidth));
  setPlainToolTip(*scope_, scope);
  scopeItem_->setVisible(!scope.isEmpty());
  searchAllItem_->setVisible(searching && filter.isBookmarkFilter());
  search_->setAccessibleDescription(scope);
}

QToolButton* LibraryToolbar::addButton(const QString& id, const QString& label, const QString& toolTip,
                                       const QString& symbol, const QString& accessibleName) {
  auto* button = new QToolButton(this);
  button->setObjectName(id);
  button->setText(label);
  button->setToolTip(toolTip);
  button->setAccessibleName(accessibleName);
  button->setIcon(symbols::icon(symbol, palette().color(QPalette::ButtonText)));
  button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  button->setAutoRaise(false);
  addWidget(button);
  return button;
}

QToolButton* LibraryToolbar::button(const QString& objectName) const {
  return findChild<QToolButton*>(objectName, Qt::FindDirectChildrenOnly);
}

void LibraryToolbar::rebuildViewMenu() {
  viewMenu_->clear();
  QAction* all = viewMenu_->addAction(QStringLiteral("Show all statuses"), this, [this] {
    model_.list().setShowAllStatuses(!model_.list().showAllStatuses());
    model_.refreshMeetings();
  });
  all->setCheckable(true);
  all->setChecked(model_.list().showAllStatuses());
  if (model_.list().failedCount() > 0) {
    viewMenu_->addSeparator();
    viewMenu_->addAction(QStringLiteral("Clear %1 failed").arg(model_.list().failedCount()), this,
                         [this] { model_.deleteFailedMeetings(); });
  }
}

}  // namespace minutari::app
