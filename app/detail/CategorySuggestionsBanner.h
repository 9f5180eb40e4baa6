#pragma once

#include "app/shell/CoalescedRefresh.h"

#include <QWidget>

class QVBoxLayout;
class QPushButton;

namespace minutari::app {

class FollowUpFailureLine;
class LibraryModel;
class RecordingController;
class TintedBox;
struct CategorySuggestion;

// The tags and the folder the summary proposed for the selected meeting, each to apply or dismiss, and
// all to apply at once, or why proposing them failed, with its Retry; nothing while there is neither.
class CategorySuggestionsBanner : public QWidget {
  Q_OBJECT

 public:
  CategorySuggestionsBanner(LibraryModel& model, RecordingController& recording, QWidget* parent = nullptr);

  QPushButton* applyAllButton() const { return applyAll_; }
  FollowUpFailureLine* failure() const { return failure_; }

 private:
  void refresh();
  QWidget* makeRow(const CategorySuggestion& suggestion);

  LibraryModel& model_;
  QPushButton* applyAll_;
  QVBoxLayout* rows_;
  FollowUpFailureLine* failure_;
  CoalescedRefresh coalesced_{this, [this] { refresh(); }};
};

}  // namespace minutari::app
