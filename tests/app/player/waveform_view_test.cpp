#include "app/player/WaveformView.h"
#include "tests/app/testing/QtPrinting.h"

#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace minutari::app {
namespace {

WaveformLook redLook(QList<float> samples, double progress = 0) {
  return {std::move(samples), progress, [](double) { return QColor(Qt::red); }, 3, 2, QColor(Qt::black)};
}

// How many pixels of column `x` the bars cover.
int coveredHeight(const QImage& image, int x) {
  int covered = 0;
  for (int y = 0; y < image.height(); ++y) covered += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
  return covered;
}

TEST(WaveformView, SilenceIsARowOfDotsOnTheMidLine) {
  const QImage image = renderWaveform(redLook(QList<float>(50, 0.0F)), QSize(100, 30));
  for (int bar = 0; bar < 20; ++bar) {
    EXPECT_GT(qAlpha(image.pixel(bar * 5 + 1, 15)), 0) << bar;
    EXPECT_EQ(qAlpha(image.pixel(bar * 5 + 1, 5)), 0) << bar;
    EXPECT_LE(coveredHeight(image, bar * 5 + 1), 4) << bar;
    // The gap stays empty, but for the playhead at the left edge.
    if (bar > 0) {
      EXPECT_EQ(qAlpha(image.pixel(bar * 5 + 4, 15)), 0) << bar;
    }
  }
}

TEST(WaveformView, FewerSamplesThanBarsFillNeighbouringBars) {
  QList<float> samples;
  for (int i = 0; i < 10; ++i) samples.append(0.1F * static_cast<float>(i));
  const QImage image = renderWaveform(redLook(samples), QSize(500, 30));
  for (int bar = 0; bar < 100; ++bar) {
    const int expected = std::max(3, static_cast<int>(std::lround(28 * samples[bar / 10])));
    EXPECT_NEAR(coveredHeight(image, bar * 5 + 1), expected, 2) << bar;
  }
  EXPECT_EQ(coveredHeight(image, 5 * 29 + 1), coveredHeight(image, 5 * 20 + 1));
  EXPECT_GT(coveredHeight(image, 5 * 30 + 1), coveredHeight(image, 5 * 29 + 1));
}

TEST(WaveformView, ABarWhoseCentreIsOnThePlayheadCountsAsPlayed) {
  // Bar 2 spans 10…13 with its centre at 11.5.
  const QImage image = renderWaveform(redLook(QList<float>(20, 1.0F), 0.115), QSize(100, 30));
  EXPECT_NEAR(qAlpha(image.pixel(10, 15)), 242, 2);
  EXPECT_NEAR(qAlpha(image.pixel(5, 15)), 242, 2);
  EXPECT_NEAR(qAlpha(image.pixel(15, 15)), 77, 2);
  // Progress beyond the whole plays every bar; the playhead then stands at the right edge.
  const QImage all = renderWaveform(redLook(QList<float>(20, 1.0F), 3.0), QSize(100, 30));
  EXPECT_NEAR(qAlpha(all.pixel(96, 15)), 242, 2);
}

TEST(WaveformView, AHighDensityScreenGetsEveryDevicePixel) {
  const QImage image = renderWaveform(redLook(QList<float>(20, 0.5F)), QSize(100, 30), 2);
  EXPECT_EQ(image.size(), QSize(200, 60));
  EXPECT_EQ(image.devicePixelRatio(), 2);
  // The bars stand where they stand at one pixel per point, now twice as finely drawn.
  const QImage single = renderWaveform(redLook(QList<float>(20, 0.5F)), QSize(100, 30));
  EXPECT_NEAR(coveredHeight(image, 2 * 6 + 1), 2 * coveredHeight(single, 6), 2);
  EXPECT_EQ(qAlpha(image.pixel(2 * 4 + 1, 30)), 0) << "the gap between bars";
}

TEST(WaveformView, NothingIsDrawnWithoutSamplesOrWidth) {
  for (const auto& [samples, size] : {std::pair{QList<float>{}, QSize(100, 30)}, {QList<float>{1.0F}, QSize(0, 30)}}) {
    const QImage image = renderWaveform(redLook(samples, 0.5), size);
    bool empty = true;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) empty = empty && qAlpha(image.pixel(x, y)) == 0;
    EXPECT_TRUE(empty) << size.width();
  }
  // Narrower than one step: one bar of the loudest sample.
  const QImage narrow = renderWaveform(redLook({0.1F, 1.0F, 0.2F}), QSize(4, 30));
  EXPECT_GE(coveredHeight(narrow, 1), 27);
}

// A system track that ended a third into the meeting (its capture stopped with the audio server) draws its
// peaks over that third only, each where its time is, and leaves the rest of the row blank.
TEST(WaveformView, ATrackDrawsOverThePartOfTheMeetingItCovers) {
  QList<float> rising;
  for (int i = 1; i <= 10; ++i) rising.append(0.1F * static_cast<float>(i));
  WaveformLook look = redLook(rising);
  look.extent = 1.0 / 3.0;
  std::vector<double> colouredAt;
  look.colorAt = [&](double fraction) {
    colouredAt.push_back(fraction);
    return QColor(Qt::red);
  };
  // 30 bars: the first ten hold one peak each, the loudest last.
  const QImage image = renderWaveform(look, QSize(150, 30));
  for (int bar = 0; bar < 10; ++bar) {
    const int expected = std::max(3, static_cast<int>(std::lround(28 * rising[bar])));
    EXPECT_NEAR(coveredHeight(image, bar * 5 + 1), expected, 2) << bar;
  }
  for (int x = 50; x < 150; ++x) EXPECT_EQ(coveredHeight(image, x), 0) << x;
  // A bar's colour is that of its moment in the meeting.
  ASSERT_EQ(colouredAt.size(), 10U);
  EXPECT_NEAR(colouredAt.back(), 9.5 / 30, 1e-9);

  // Beyond the whole row it is the whole row; nothing, or no number, covers no bar.
  const auto barsOf = [](double extent) {
    WaveformLook full = redLook(QList<float>(10, 1.0F));
    full.extent = extent;
    const QImage drawn = renderWaveform(full, QSize(150, 30));
    int bars = 0;
    for (int bar = 0; bar < 30; ++bar) bars += coveredHeight(drawn, bar * 5 + 1) > 0 ? 1 : 0;
    return bars;
  };
  EXPECT_EQ(barsOf(1), 30);
  EXPECT_EQ(barsOf(3), 30);
  EXPECT_EQ(barsOf(0.5), 15);
  EXPECT_EQ(barsOf(0), 0);
  EXPECT_EQ(barsOf(std::nan("")), 0);
}

TEST(WaveformView, PressAndDragReportFractionsClampedToTheRow) {
  EXPECT_EQ(seekFraction(-5, 100), 0.0);
  EXPECT_EQ(seekFraction(25, 100), 0.25);
  EXPECT_EQ(seekFraction(150, 100), 1.0);
  EXPECT_FALSE(seekFraction(10, 0));

  WaveformView view;
  view.resize(200, 30);
  QSignalSpy seeks(&view, &WaveformView::seekRequested);
  auto send = [&](QEvent::Type type, double x, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(x, 15), QPointF(x, 15), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &event);
  };
  send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
  send(QEvent::MouseMove, 100, Qt::LeftButton);
  send(QEvent::MouseMove, 450, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, 450, Qt::NoButton);
  send(QEvent::MouseMove, 20, Qt::NoButton);
  ASSERT_EQ(seeks.count(), 3);
  EXPECT_EQ(seeks[0][0].toDouble(), 0.0);
  EXPECT_EQ(seeks[1][0].toDouble(), 0.5);
  EXPECT_EQ(seeks[2][0].toDouble(), 1.0);

  view.resize(0, 30);
  send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
  EXPECT_EQ(seeks.count(), 3);
}

}  // namespace
}  // namespace minutari::app
