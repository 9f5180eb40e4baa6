// Times and counters get a font whose ten digits share one width, keeping the interface font when it already
// has them.
#include "app/support/TabularDigits.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QList>

#include <algorithm>

namespace minutari::app {
namespace {

QList<qreal> digitAdvances(const QFont& font) {
  const QFontMetricsF metrics(font);
  QList<qreal> advances;
  for (char digit = '0'; digit <= '9'; ++digit) advances.append(metrics.horizontalAdvance(QLatin1Char(digit)));
  return advances;
}

bool digitsShareOneWidth(const QFont& font) {
  const QList<qreal> advances = digitAdvances(font);
  return std::ranges::all_of(advances, [&](qreal advance) { return qFuzzyCompare(advance, advances.first()); });
}

TEST(TabularDigits, EveryFontGivesDigitsOfOneWidthAndKeepsItsSize) {
  // DejaVu Sans has tabular digits of its own; the first installed family found with proportional ones
  // stands for the fonts that need the fixed-width fallback.
  struct Case {
    QString family;
    bool kept;
  };
  const QStringList families = QFontDatabase::families();
  const auto proportional = std::ranges::find_if(families, [](const QString& family) {
    QFont font(family);
    font.setPointSizeF(11.5);
    return QFontInfo(font).family() == family && !digitsShareOneWidth(font);
  });
  ASSERT_NE(proportional, families.end()) << "no installed font has proportional digits";
  for (const Case& c : {Case{QStringLiteral("DejaVu Sans"), true}, Case{*proportional, false}}) {
    QFont base{c.family};
    base.setPointSizeF(11.5);
    ASSERT_EQ(digitsShareOneWidth(base), c.kept) << c.family.toStdString();
    const QFont chosen = tabularDigitsFont(base);
    EXPECT_TRUE(digitsShareOneWidth(chosen)) << c.family.toStdString();
    EXPECT_EQ(chosen.family() == base.family(), c.kept) << c.family.toStdString();
    EXPECT_DOUBLE_EQ(chosen.pointSizeF(), 11.5) << c.family.toStdString();
  }
}

}  // namespace
}  // namespace minutari::app
