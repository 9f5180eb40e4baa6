#pragma once

#include <QWidget>

class QLabel;

namespace minutari::app {

// What a pane shows when it has nothing to list: a symbol, a title and a line telling why, centred.
class EmptyState : public QWidget {
 public:
  EmptyState(const QString& symbol, const QString& title, QWidget* parent = nullptr);

  void setDescription(const QString& description);
  QLabel* title() const { return title_; }
  QLabel* description() const { return description_; }

 private:
  QLabel* title_;
  QLabel* description_;
};

}  // namespace minutari::app
