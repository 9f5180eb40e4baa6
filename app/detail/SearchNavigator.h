#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

namespace minutari::app {

class MeetingSearch;

// The match counter that floats over the detail while the library search has hits in the shown
// transcript: "3/12" between a previous and a next button. Shown only for a non-empty query with matches.
class SearchNavigator : public QFrame {
  Q_OBJECT

 public:
  explicit SearchNavigator(MeetingSearch& search, QWidget* parent = nullptr);

  // Moves the current match by `step`, round the ends.
  static void stepMatch(MeetingSearch& search, int step);
  // Whether the navigator, and with it its keys, is there.
  static bool isWanted(const MeetingSearch& search);

  void refresh();

  QToolButton* previousButton() const { return previous_; }
  QToolButton* nextButton() const { return next_; }
  QLabel* counter() const { return counter_; }

 private:
  MeetingSearch& search_;
  QToolButton* previous_;
  QLabel* counter_;
  QToolButton* next_;
};

}  // namespace minutari::app
