#include "app/player/WaveformView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace minutari::app {

namespace {

constexpr double playedOpacity = 0.95;
constexpr double unplayedOpacity = 0.3;
constexpr double playheadOpacity = 0.5;

float peakOf(const QList<float>& samples, qsizetype lo, qsizetype hi) {
  float peak = 0;
  for (qsizetype i = lo; i < hi; ++i) {
    // Not-a-number fails the comparison and is passed over; negative values count as 0.
    if (samples[i] > peak) peak = samples[i];
  }
  return peak;
}

}  // namespace

QImage renderWaveform(const WaveformLook& look, QSize size, qreal pixelRatio) {
  const qreal ratio = pixelRatio > 0 ? pixelRatio : 1;
  QImage image((QSizeF(size.expandedTo(QSize(1, 1))) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  const double width = size.width();
  const double height = size.height();
  const auto count = look.samples.size();
  if (count == 0 || width <= 0 || height <= 0) return image;

  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const double step = look.barWidth + look.gap;
  const auto bars = std::max<qsizetype>(1, static_cast<qsizetype>(width / step));
  const double playX = width * std::clamp(look.progress, 0.0, 1.0);
  // The bars past the track's end stay blank; an extent that is not above 0 (or not a number) covers none.
  const double extent = look.extent > 0 ? std::min(look.extent, 1.0) : 0.0;
  const qsizetype covered = extent > 0 ? bars : 0;
  const double perBar = covered > 0 ? static_cast<double>(count) / (static_cast<double>(bars) * extent) : 0.0;
  for (qsizetype i = 0; i < covered; ++i) {
    const auto lo = static_cast<qsizetype>(perBar * static_cast<double>(i));
    if (lo >= count) break;
    const auto hi = std::min(count, std::max(lo + 1, static_cast<qsizetype>(perBar * static_cast<double>(i + 1))));
    const double barHeight = std::max(look.barWidth, (height - 2) * peakOf(look.samples, lo, hi));
    const double x = step * static_cast<double>(i);
    QColor color = look.colorAt ? look.colorAt((static_cast<double>(i) + 0.5) / static_cast<double>(bars)) : QColor();
    color.setAlphaF(static_cast<float>(color.alphaF() * (x + look.barWidth / 2 <= playX ? playedOpacity : unplayedOpacity)));
    QPainterPath bar;
    bar.addRoundedRect(QRectF(x, height / 2 - barHeight / 2, look.barWidth, barHeight), look.barWidth / 2,
                       look.barWidth / 2);
    painter.fillPath(bar, color);
  }
  QColor playhead = look.playheadColor;
  playhead.setAlphaF(static_cast<float>(playhead.alphaF() * playheadOpacity));
  painter.setPen(QPen(playhead, 1));
  painter.drawLine(QPointF(playX, 0), QPointF(playX, height));
  return image;
}

std::optional<double> seekFraction(double x, double width) {
  if (!(width > 0)) return std::nullopt;
  return std::clamp(x / width, 0.0, 1.0);
}

WaveformView::WaveformView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WaveformView::setLook(WaveformLook look) {
  look_ = std::move(look);
  update();
}

void WaveformView::paintEvent(QPaintEvent*) {
  WaveformLook look = look_;
  look.playheadColor = palette().color(QPalette::WindowText);
  QPainter painter(this);
  painter.drawImage(0, 0, renderWaveform(look, size(), devicePixelRatioF()));
}

void WaveformView::mousePressEvent(QMouseEvent* event) { reportSeek(event->position().x()); }

void WaveformView::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() != Qt::NoButton) reportSeek(event->position().x());
}

void WaveformView::reportSeek(double x) {
  if (const auto fraction = seekFraction(x, width())) Q_EMIT seekRequested(*fraction);
}

}  // namespace minutari::app
