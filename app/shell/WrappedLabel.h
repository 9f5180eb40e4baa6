#pragma once

#include <QLabel>

namespace minutari::app {

// Plain text over as many lines as it needs at the width it is given. Lines break between words, and inside a
// word only when the word alone is wider than the label (a path, a digest), so no text is ever cut off; its
// height for a width counts every line, so a layout gives it all of them.
class WrappedLabel : public QLabel {
 public:
  explicit WrappedLabel(QWidget* parent = nullptr);

  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The height of the text's lines at `textWidth`, without the margins.
  int linesHeight(int textWidth) const;
};

}  // namespace minutari::app
