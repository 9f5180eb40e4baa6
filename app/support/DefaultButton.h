#pragma once

#include <QPushButton>

// The button of a window's main way on ("Continue", "Finish"), drawn as the default button. Styles draw a
// default button just as a focused one, so it shows the focus ring on top while the keyboard focus is on it.
namespace minutari::app {

class DefaultButton : public QPushButton {
 public:
  explicit DefaultButton(QWidget* parent = nullptr);
  explicit DefaultButton(const QString& text, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace minutari::app
