#pragma once

#include <QWidget>

class QAbstractButton;

namespace minutari::app {

class ClampedLabel;

// A step's kept failure in red, cut to a few lines, with the button that runs the step again beside it;
// nothing while the step has no failure.
class FollowUpFailureLine : public QWidget {
  Q_OBJECT

 public:
  // Takes `retry` over; its action is the caller's.
  explicit FollowUpFailureLine(QAbstractButton* retry, QWidget* parent = nullptr);

  void setFailure(const QString& failure);
  ClampedLabel* text() const { return text_; }
  QAbstractButton* retryButton() const { return retry_; }

 private:
  ClampedLabel* text_;
  QAbstractButton* retry_;
};

}  // namespace minutari::app
