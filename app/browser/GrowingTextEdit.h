#pragma once

#include <QPlainTextEdit>

#include <functional>

namespace minutari::app {

// A plain-text field that grows with its text from `minLines` to `maxLines` lines and scrolls beyond.
// Return submits it, as in a one-line field; Shift+Return starts a new line.
class GrowingTextEdit : public QPlainTextEdit {
 public:
  GrowingTextEdit(int minLines, int maxLines, QWidget* parent = nullptr);

  void setOnSubmit(std::function<void()> submit) { submit_ = std::move(submit); }
  // The lines the text takes at the field's width, wrapped lines counted.
  int shownLines() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fitHeight();

  int minLines_;
  int maxLines_;
  std::function<void()> submit_;
};

}  // namespace minutari::app
