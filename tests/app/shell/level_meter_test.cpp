// The level bar: its width over four decades of level and its colour by loudness.
#include "app/shell/LevelMeter.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cmath>

namespace minutari::app {
namespace {

// How many of the bar's columns the fill covers: where the drawing differs from the empty track.
int filledColumns(float level, bool active) {
  const QPalette palette = QApplication::palette();
  const QColor fill = LevelMeter::fillColour(level, active, palette);
  const QSize size(200, LevelMeter::barHeight);
  const QImage image = LevelMeter::render(LevelMeter::fraction(level), fill, size, palette);
  const QImage track = LevelMeter::render(0.0, fill, size, palette);
  int columns = 0;
  for (int x = 0; x < image.width(); ++x) {
    if (image.pixel(x, size.height() / 2) != track.pixel(x, size.height() / 2)) ++columns;
  }
  return columns;
}

TEST(LevelMeter, FillsFourDecadesOfLevel) {
  const std::pair<float, double> cases[] = {{0.0F, 0.0},  {0.0001F, 0.0}, {0.001F, 0.25}, {0.01F, 0.5},
                                            {0.1F, 0.75}, {0.4F, 0.9005}, {1.0F, 1.0},    {1.5F, 1.0},
                                            {std::nanf(""), 0.0}};
  for (const auto& [level, fraction] : cases) EXPECT_NEAR(LevelMeter::fraction(level), fraction, 0.001) << level;
  EXPECT_EQ(filledColumns(0.0F, true), 0);
  EXPECT_NEAR(filledColumns(0.01F, true), 100, 2);
  EXPECT_EQ(filledColumns(1.5F, true), 200);
  EXPECT_NEAR(filledColumns(0.01F, false), 100, 2) << "an inactive meter keeps its width";
}

TEST(LevelMeter, ColourByStrictThresholds) {
  const QPalette palette = QApplication::palette();
  const QColor green(0x34, 0xc7, 0x59);
  const QColor yellow(0xff, 0xcc, 0x00);
  const QColor red(0xff, 0x3b, 0x30);
  const std::pair<float, QColor> cases[] = {{0.0F, green}, {0.4F, green}, {0.40001F, yellow},
                                            {0.7F, yellow}, {0.70001F, red}, {1.5F, red}};
  for (const auto& [level, colour] : cases) EXPECT_EQ(LevelMeter::fillColour(level, true, palette), colour) << level;
  const QColor inactive = LevelMeter::fillColour(0.9F, false, palette);
  EXPECT_NEAR(inactive.alphaF(), 0.4, 0.01);
  EXPECT_NE(inactive.rgb(), red.rgb());
}

}  // namespace
}  // namespace minutari::app
