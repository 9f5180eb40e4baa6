#pragma once

#include "app/window_capture/WindowCandidate.h"

#include <QFrame>
#include <QImage>

class QLabel;
class QProgressBar;

namespace minutari::app {

// The picker's cards, read by assistive technology as a list named "Windows".
class WindowCardList : public QWidget {
  Q_OBJECT

 public:
  explicit WindowCardList(QWidget* parent = nullptr);
};

// One candidate window in the picker: its thumbnail, icon and title, and its size in points. It takes the
// keyboard focus, and is read as an item of its list, named by its window's title and application, selected
// when it is the picker's choice; pressed through assistive technology, it is picked.
class WindowCard : public QFrame {
  Q_OBJECT

 public:
  // `application` names the window's application; empty when it is not known.
  WindowCard(const WindowCandidate& candidate, const QImage& icon, const QString& application, QWidget* parent = nullptr);

  const WindowCandidate& candidate() const { return candidate_; }
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  void setThumbnail(const QImage& image);
  QString titleText() const;

 Q_SIGNALS:
  void clicked(quint32 id);
  void doubleClicked(quint32 id);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  class ThumbnailBox;
  void elideTitle();

  WindowCandidate candidate_;
  QString fullTitle_;
  ThumbnailBox* box_;
  QProgressBar* spinner_;
  QLabel* title_;
  bool selected_ = false;
};

}  // namespace minutari::app
