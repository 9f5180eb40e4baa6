#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QVariantAnimation>
#include <QWidget>

namespace minutari::app {

// A horizontal level bar over four decades of linear amplitude, so that quiet speech still shows,
// coloured by loudness.
class LevelMeter : public QWidget {
  Q_OBJECT

 public:
  static constexpr int barHeight = 8;

  explicit LevelMeter(QWidget* parent = nullptr);

  void setLevel(float level, bool active);
  float level() const { return level_; }
  bool isActive() const { return active_; }

  // The share of the width a level fills: 0.0001 and below empty, 0.01 half, 1 and above full.
  static double fraction(float level);
  static QColor fillColour(float level, bool active, const QPalette& palette);
  static QImage render(double fraction, const QColor& fill, const QSize& size, const QPalette& palette);

  QSize sizeHint() const override { return {120, barHeight}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  float level_ = 0.0F;
  bool active_ = false;
  double shownFraction_ = 0.0;
  QVariantAnimation animation_;
};

}  // namespace minutari::app
