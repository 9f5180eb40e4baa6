#pragma once

#include <QTextBrowser>

namespace minutari::app {

// A meeting summary drawn line by line from its light Markdown: headings, bullets with one level of
// nesting, paragraphs and blank lines, with emphasis, code and links inside a line. The text can be
// selected and copied; links open in the desktop's browser or mail program. It is as tall as its text.
class SummaryMarkdownView : public QTextBrowser {
  Q_OBJECT

 public:
  explicit SummaryMarkdownView(QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  void setText(const QString& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void fitHeight();

  QString text_;
};

}  // namespace minutari::app
