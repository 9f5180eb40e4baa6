#include "app/detail/BusySpinner.h"

#include <QPainter>

namespace minutari::app {

namespace {

constexpr int frameMs = 50;
constexpr int degreesPerFrame = 30;

}  // namespace

BusySpinner::BusySpinner(QWidget* parent) : QWidget(parent) {
  setFixedSize(sizeHint());
  timer_.setInterval(frameMs);
  connect(&timer_, &QTimer::timeout, this, [this] {
    angle_ = (angle_ + degreesPerFrame) % 360;
    update();
  });
}

void BusySpinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(palette().color(QPalette::WindowText), 2);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  // Qt counts arcs in sixteenths of a degree, counter-clockwise.
  painter.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -angle_ * 16, 270 * 16);
}

void BusySpinner::showEvent(QShowEvent*) { timer_.start(); }

void BusySpinner::hideEvent(QHideEvent*) { timer_.stop(); }

}  // namespace minutari::app
