#pragma once

#include <QFrame>

class QPushButton;

namespace minutari::app {

class ElidedLabel;
class PendingRemoval;

// The line at the foot of the library window while a removal can still be undone: what went, and Undo.
// Hidden while nothing is pending.
class UndoBar : public QFrame {
 public:
  explicit UndoBar(PendingRemoval& removal, QWidget* parent = nullptr);

  ElidedLabel* text() const { return text_; }
  QPushButton* undoButton() const { return undo_; }

 private:
  void follow();

  PendingRemoval& removal_;
  ElidedLabel* text_;
  QPushButton* undo_;
};

}  // namespace minutari::app
