#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>

namespace minutari::app {

// What a waveform row draws: peaks as rounded bars on the mid-line, bright up to the playhead and faint
// after it, with the playhead on top. The row is the meeting's time; the peaks span the part of it their
// track covers, from the start, and the row stays blank after the track's end.
struct WaveformLook {
  QList<float> samples;
  double progress = 0;
  // Of the row's time, as a fraction of its width.
  std::function<QColor(double fraction)> colorAt;
  double barWidth = 3;
  double gap = 2;
  QColor playheadColor;
  // The fraction of the row's time the track covers.
  double extent = 1;
};

// Draws the row into a transparent image of `size` (logical pixels) at `pixelRatio` device pixels per
// logical one, so it is sharp on a high-density screen; the drawing is a pure function of its inputs.
QImage renderWaveform(const WaveformLook& look, QSize size, qreal pixelRatio = 1);

// The fraction of the row's width at `x`, clamped to 0…1; none when the row has no width.
std::optional<double> seekFraction(double x, double width);

// Shows a waveform row and reports a press and every move of a drag as a seek to a fraction.
class WaveformView : public QWidget {
  Q_OBJECT

 public:
  explicit WaveformView(QWidget* parent = nullptr);

  // The playhead colour is the palette's text colour; the rest is the caller's.
  void setLook(WaveformLook look);
  const WaveformLook& look() const { return look_; }

 Q_SIGNALS:
  void seekRequested(double fraction);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void reportSeek(double x);

  WaveformLook look_;
};

}  // namespace minutari::app
