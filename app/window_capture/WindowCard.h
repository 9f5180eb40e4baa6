#pragma once

#include "app/window_capture/WindowCandidate.h"

#include <QFrame>
#include <QImage>

class QLabel;
class QProgressBar;

namespace minutari::app {

// One candidate window in the picker: its thumbnail, icon and title, and its size in points.
class WindowCard : public QFrame {
  Q_OBJECT

 public:
  WindowCard(const WindowCandidate& candidate, const QImage& icon, QWidget* parent = nullptr);

  const WindowCandidate& candidate() const { return candidate_; }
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

 private:
  class ThumbnailBox;
  void elideTitle();

  WindowCandidate candidate_;
  QString fullTitle_;
  ThumbnailBox* box_;
  QProgressBar* spinner_;
  QLabel* title_;
};

}  // namespace minutari::app
