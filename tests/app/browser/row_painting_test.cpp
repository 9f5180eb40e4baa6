// The library's painted rows (meetings, sidebar, bookmarks, search hits) draw each text on one line: a name
// with a line break or a tab in it reads as the same name with spaces, neither joined nor torn apart.
#include "app/browser/RowPainting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

namespace minutari::app {
namespace {

struct Painted {
  QImage image;
  int end = 0;
};

Painted paint(const QString& text) {
  Painted painted{QImage(400, 30, QImage::Format_ARGB32), 0};
  painted.image.fill(Qt::white);
  QPainter painter(&painted.image);
  painted.end = RowPainting::text(painter, text, 4, 4, 396, QApplication::font(), Qt::black);
  return painted;
}

TEST(RowPainting, ALineBreakOrTabIsPaintedAsASpace) {
  const struct {
    QString typed;
    QString spaced;
  } cases[] = {
      {QStringLiteral("Line one\nline two"), QStringLiteral("Line one line two")},
      {QStringLiteral("Tab\tinside"), QStringLiteral("Tab inside")},
      {QStringLiteral("Windows\r\nbreak"), QStringLiteral("Windows  break")},
      {QStringLiteral("Para\u2029graph and\u2028line"), QStringLiteral("Para graph and line")},
  };
  for (const auto& [typed, spaced] : cases) {
    SCOPED_TRACE(spaced.toStdString());
    const Painted fromTyped = paint(typed);
    const Painted fromSpaced = paint(spaced);
    EXPECT_EQ(fromTyped.end, fromSpaced.end);
    EXPECT_TRUE(fromTyped.image == fromSpaced.image);
  }
}

}  // namespace
}  // namespace minutari::app
