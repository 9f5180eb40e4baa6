#pragma once

#include "app/browser/BookmarksPane.h"

#include <QPointer>
#include <QStackedWidget>

namespace minutari::app {

class EmptyState;
class LibraryModel;
class MeetingActions;
class MeetingsList;
class SearchResultsView;

// The middle pane: the bookmarks under a bookmark filter, else the search results while a query is
// entered, else the filter's meetings, else why there are none. It reloads the list when the filter
// changes and searches again on every change of the query.
class MeetingsPane : public QStackedWidget {
 public:
  MeetingsPane(LibraryModel& model, MeetingActions& actions, QWidget* parent = nullptr);

  MeetingsList* meetingsList() const { return meetings_; }
  SearchResultsView* searchResults() const { return results_; }
  EmptyState* noMatches() const { return noMatches_; }
  EmptyState* nothingHere() const { return nothingHere_; }
  EmptyState* unavailable() const { return unavailable_; }
  // Present only under a bookmark filter.
  BookmarksPane* bookmarks() const { return bookmarks_; }
  // Gives the focus to the list shown (the search results, the bookmarks or the meetings), on its first row
  // when none is current yet; nothing when the pane shows no list.
  void enterShownList();

 private:
  void showContent();

  LibraryModel& model_;
  MeetingsList* meetings_;
  SearchResultsView* results_;
  EmptyState* noMatches_;
  EmptyState* nothingHere_;
  EmptyState* unavailable_;
  QPointer<BookmarksPane> bookmarks_;
};

}  // namespace minutari::app
