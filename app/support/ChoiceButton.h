#pragma once

#include <QRadioButton>

class QStyleOptionButton;

namespace minutari::app {

// One button of a row of segments of which exactly one is chosen (a track, a service). It is a radio button
// for the keyboard and for assistive technology: the arrow keys choose among the buttons of its group, and a
// screen reader reads "radio button, checked". It is drawn as a push button that stays down while chosen, so
// the row looks like one segmented control.
class ChoiceButton : public QRadioButton {
 public:
  explicit ChoiceButton(const QString& text, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The whole segment answers a click, not only a radio button's indicator and text.
  bool hitButton(const QPoint& position) const override { return rect().contains(position); }

 private:
  void initSegmentOption(QStyleOptionButton* option) const;
};

}  // namespace minutari::app
