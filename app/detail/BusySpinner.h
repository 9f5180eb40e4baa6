#pragma once

#include <QTimer>
#include <QWidget>

namespace minutari::app {

// A small turning arc that says "working"; it turns only while shown.
class BusySpinner : public QWidget {
  Q_OBJECT

 public:
  explicit BusySpinner(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {16, 16}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QTimer timer_;
  int angle_ = 0;
};

}  // namespace minutari::app
