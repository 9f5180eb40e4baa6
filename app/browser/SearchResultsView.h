#pragma once

#include <QListView>

#include <optional>

namespace minutari::app {

class LibraryModel;
class SearchResultsModel;

// The grouped search results: a meeting's header opens the meeting, a hit opens it at the hit's segment.
class SearchResultsView : public QListView {
 public:
  explicit SearchResultsView(LibraryModel& model, QWidget* parent = nullptr);

  SearchResultsModel* results() const { return results_; }
  std::optional<int64_t> selectedHitID() const { return selectedHitID_; }
  void clearHitSelection();
  // What choosing that row does.
  void chooseRow(int row);

 private:
  // The chosen hit's row is highlighted while it is listed; nothing is otherwise.
  void highlightSelectedHit();

  LibraryModel& model_;
  SearchResultsModel* results_;
  std::optional<int64_t> selectedHitID_;
};

}  // namespace minutari::app
