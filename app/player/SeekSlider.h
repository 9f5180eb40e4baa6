#pragma once

#include <QSlider>

namespace minutari::app {

// A horizontal position slider on which a click jumps straight to the clicked place and a drag goes on
// from there, as media players' sliders do, instead of stepping a page towards the click.
class SeekSlider : public QSlider {
 public:
  explicit SeekSlider(QWidget* parent = nullptr);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int valueAt(int x) const;
};

}  // namespace minutari::app
