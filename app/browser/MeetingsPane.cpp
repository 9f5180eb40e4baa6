#include "app/browser/MeetingsPane.h"

#include "app/browser/BookmarksPane.h"
#include "app/browser/BrowserTexts.h"
#include "app/browser/EmptyState.h"
#include "app/browser/MeetingsList.h"
#include "app/browser/SearchResultsView.h"
#include "app/library/LibraryAccess.h"
#include "app/library/LibraryModel.h"

namespace minutari::app {

MeetingsPane::MeetingsPane(LibraryModel& model, MeetingActions& actions, QWidget* parent)
    : QStackedWidget(parent),
      model_(model),
      meetings_(new MeetingsList(model, actions, this)),
      results_(new SearchResultsView(model, this)),
      noMatches_(new EmptyState(QStringLiteral("magnifyingglass"), QStringLiteral("No matches"), this)),
      nothingHere_(new EmptyState(QStringLiteral("tray"), QStringLiteral("Nothing here"), this)),
      unavailable_(new EmptyState(QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("Library unavailable"), this)) {
  setMinimumWidth(280);
  for (QWidget* page : {static_cast<QWidget*>(meetings_), static_cast<QWidget*>(results_),
                        static_cast<QWidget*>(noMatches_), static_cast<QWidget*>(nothingHere_),
                        static_cast<QWidget*>(unavailable_)}) {
    addWidget(page);
  }
  // Queued: each reaction runs after the change that caused it, never inside it.
  connect(
      &model_.list(), &MeetingList::filterChanged, this, [this] { model_.refreshMeetings(); }, Qt::QueuedConnection);
  connect(
      &model_.search(), &MeetingSearch::searchQueryChanged, this,
      [this] {
        results_->clearHitSelection();
        if (!model_.list().filter().isBookmarkFilter()) model_.search().runSearch();
      },
      Qt::QueuedConnection);
  model_.connectChanges(this, &MeetingsPane::showContent, &MeetingList::filterChanged,
                        &MeetingSearch::searchQueryChanged, &MeetingList::meetingsChanged,
                        &MeetingSearch::searchGroupsChanged, &MeetingSearch::searchRefusalChanged);
  showContent();
}

void MeetingsPane::showContent() {
  // An empty list would read as an empty library; this says why nothing can be shown.
  if (const auto problem = LibraryAccess::problem()) {
    unavailable_->setDescription(*problem);
    setCurrentWidget(unavailable_);
    return;
  }
  const LibraryFilter& filter = model_.list().filter();
  if (filter.isBookmarkFilter()) {
    if (!bookmarks_) {
      bookmarks_ = new BookmarksPane(model_, this);
      addWidget(bookmarks_);
    }
    setCurrentWidget(bookmarks_);
    return;
  }
  if (bookmarks_) delete bookmarks_.data();
  if (!model_.search().searchQuery().isEmpty()) {
    const QString& refusal = model_.search().searchRefusal();
    noMatches_->setDescription(refusal.isEmpty() ? QStringLiteral("Searched titles, summaries, people and transcripts.")
                                                 : refusal);
    setCurrentWidget(model_.searchFoundNothing() ? static_cast<QWidget*>(noMatches_) : results_);
  } else if (!model_.list().meetings().isEmpty()) {
    setCurrentWidget(meetings_);
  } else {
    nothingHere_->setDescription(browser::filterEmptyText(filter));
    setCurrentWidget(nothingHere_);
  }
}

void MeetingsPane::enterShownList() {
  QAbstractItemView* list = nullptr;
  if (currentWidget() == results_) list = results_;
  if (currentWidget() == meetings_) list = meetings_;
  if (bookmarks_ && currentWidget() == bookmarks_) list = bookmarks_->list();
  if (list == nullptr || list->model()->rowCount() == 0) return;
  list->setFocus(Qt::OtherFocusReason);
  if (!list->currentIndex().isValid()) list->setCurrentIndex(list->model()->index(0, 0));
}

}  // namespace minutari::app
