#include "app/shell/LevelMeter.h"

#include "app/shell/ShellColours.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace minutari::app {

namespace {

constexpr double cornerRadius = 3.0;

QColor secondary(const QPalette& palette) { return palette.color(QPalette::PlaceholderText); }

}  // namespace

LevelMeter::LevelMeter(QWidget* parent) : QWidget(parent) {
  setFixedHeight(barHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  animation_.setDuration(50);
  animation_.setEasingCurve(QEasingCurve::Linear);
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    shownFraction_ = value.toDouble();
    update();
  });
}

void LevelMeter::setLevel(float level, bool active) {
  const bool levelChanged = level != level_;
  level_ = level;
  if (active != active_) {
    active_ = active;
    update();
  }
  if (!levelChanged) return;
  animation_.stop();
  if (!isVisible()) {
    shownFraction_ = fraction(level);
    return;
  }
  animation_.setStartValue(shownFraction_);
  animation_.setEndValue(fraction(level));
  animation_.start();
}

double LevelMeter::fraction(float level) {
  // A level that is not a number reads as silence.
  const double floored = level > 0.0001F ? static_cast<double>(level) : 0.0001;
  return std::clamp(std::log10(floored) * 0.25 + 1.0, 0.0, 1.0);
}

QColor LevelMeter::fillColour(float level, bool active, const QPalette& palette) {
  if (!active) return ShellColours::withOpacity(secondary(palette), 0.4);
  if (level > 0.7F) return ShellColours::red();
  if (level > 0.4F) return ShellColours::yellow();
  return ShellColours::green();
}

QImage LevelMeter::render(double fraction, const QColor& fill, const QSize& size, const QPalette& palette) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ShellColours::withOpacity(secondary(palette), 0.15));
  painter.drawRoundedRect(QRectF(QPointF(0, 0), size), cornerRadius, cornerRadius);
  const double width = fraction * size.width();
  if (width > 0.0) {
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(0, 0, width, size.height()), cornerRadius, cornerRadius);
  }
  return image;
}

void LevelMeter::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, render(shownFraction_, fillColour(level_, active_, palette()), size(), palette()));
}

}  // namespace minutari::app
