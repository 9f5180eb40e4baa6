#pragma once

#include "app/shell/CoalescedRefresh.h"

#include <QWidget>

class QVBoxLayout;
class QPushButton;

namespace minutari::app {

class LibraryModel;
class TintedBox;
struct CategorySuggestion;

// The tags and the folder the summary proposed for the selected meeting, each to apply or dismiss, and
// all to apply at once; nothing while there are none.
class CategorySuggestionsBanner : public QWidget {
  Q_OBJECT

 public:
  explicit CategorySuggestionsBanner(LibraryModel& model, QWidget* parent = nullptr);

  QPushButton* applyAllButton() const { return applyAll_; }

 private:
  void refresh();
  QWidget* makeRow(const CategorySuggestion& suggestion);

  LibraryModel& model_;
  QPushButton* applyAll_;
  QVBoxLayout* rows_;
  CoalescedRefresh coalesced_{this, [this] { refresh(); }};
};

}  // namespace minutari::app
