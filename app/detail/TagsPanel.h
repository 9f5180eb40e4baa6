#pragma once

#include "app/shell/CoalescedRefresh.h"

#include <QWidget>

class QHBoxLayout;
class QLineEdit;

namespace minutari::app {

class LibraryModel;
struct Tag;

// The selected meeting's tags as capsules, each removed by a click on it, and a field that adds one.
class TagsPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TagsPanel(LibraryModel& model, QWidget* parent = nullptr);

  QLineEdit* field() const { return field_; }
  // Return in the field: adds the trimmed name, and empties the field once the library took it.
  void addTypedTag();

 private:
  void refresh();

  LibraryModel& model_;
  QHBoxLayout* capsules_;
  QLineEdit* field_;
  CoalescedRefresh coalesced_{this, [this] { refresh(); }};
};

}  // namespace minutari::app
