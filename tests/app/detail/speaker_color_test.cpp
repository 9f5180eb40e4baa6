#include "app/detail/SpeakerColor.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

namespace minutari::app {
namespace {

QColor swatch(const char* name) {
  for (size_t i = 0; i < SpeakerPalette::swatches.size(); ++i) {
    if (QLatin1StringView(SpeakerPalette::swatches[i].name) == QLatin1StringView(name))
      return SpeakerPalette::colors()[i];
  }
  ADD_FAILURE() << "no swatch " << name;
  return {};
}

TEST(SpeakerColor, HexTextsParseOnlyAsSixDigitsWithAtMostOneSign) {
  const QColor blue = QColor::fromRgb(0x3B, 0x82, 0xF6);
  for (const char* text : {"#3b82f6", "3B82F6", "#3B82F6", " 3B82F6\n", "\t#3B82F6 "}) {
    const auto color = colorFromHex(QString::fromLatin1(text));
    ASSERT_TRUE(color) << text;
    EXPECT_EQ(*color, blue) << text;
    EXPECT_EQ(color->alpha(), 255) << text;
  }
  for (const char* text : {"##3B82F6", "#3B82F", "#3B82F6A", "#GGGGGG", "", "#", "red", "#3B 2F6", "0x3B82F6"})
    EXPECT_FALSE(colorFromHex(QString::fromLatin1(text))) << text;
}

TEST(SpeakerColor, PaletteMatchesItsHexTable) {
  const auto& colors = SpeakerPalette::colors();
  ASSERT_EQ(colors.size(), 10U);
  EXPECT_EQ(colors[0], QColor::fromRgb(0x3B, 0x82, 0xF6));
  EXPECT_EQ(colors[8], QColor::fromRgb(0xA1, 0x62, 0x07));
  EXPECT_EQ(colors[9], QColor::fromRgb(0x06, 0xB6, 0xD4));
}

TEST(SpeakerColor, StableHashStartsFromItsOwnBasis) {
  EXPECT_EQ(stableHash(QString()), 0x14650FB0739D0383ULL);
  EXPECT_EQ(stableHash(QStringLiteral("abc")), 0xE16801510DB89EFDULL);
  // Over the UTF-8 bytes (C3 A9), not the UTF-16 unit.
  uint64_t expected = 0x14650FB0739D0383ULL;
  for (const uint8_t byte : {0xC3, 0xA9}) expected = (expected ^ byte) * 0x100000001B3ULL;
  EXPECT_EQ(stableHash(QStringLiteral("\u00E9")), expected);
}

TEST(SpeakerColor, NumberedSpeakersWalkThePaletteInOrder) {
  const auto& colors = SpeakerPalette::colors();
  for (int n = 1; n <= 12; ++n)
    EXPECT_EQ(derivedSpeakerColor(QStringLiteral("Speaker %1").arg(n)), colors[static_cast<size_t>((n - 1) % 10)]) << n;
  EXPECT_EQ(derivedSpeakerColor(QStringLiteral("Speaker 03")), colors[2]);
  EXPECT_EQ(derivedSpeakerColor(QStringLiteral("Speaker +4")), colors[3]);
  EXPECT_EQ(derivedSpeakerColor(QStringLiteral("Me")), swatch("Blue"));
  EXPECT_EQ(derivedSpeakerColor(QStringLiteral("Other")), swatch("Purple"));
}

TEST(SpeakerColor, EveryOtherLabelIsHashedWhole) {
  const auto& colors = SpeakerPalette::colors();
  const QString twentyNines = QStringLiteral("Speaker ") + QString(20, QLatin1Char('9'));
  for (const QString& label : {QStringLiteral("Speaker"), QStringLiteral("Speaker "), QStringLiteral("Speaker x"),
                               QStringLiteral("Speaker 1a"), QStringLiteral("Speaker 1 "), QStringLiteral("Speaker -"),
                               twentyNines, QStringLiteral("Speaker 0"), QStringLiteral("Speaker -3"),
                               QStringLiteral("me"), QStringLiteral("other"), QStringLiteral("Ada Lovelace")})
    EXPECT_EQ(derivedSpeakerColor(label), colors[stableHash(label) % 10]) << label.toStdString();
  EXPECT_EQ(derivedSpeakerColor(QStringLiteral("abc")), swatch("Cyan"));
  EXPECT_EQ(derivedSpeakerColor(QString()), swatch("Orange"));
}

TEST(SpeakerColor, ChosenColourWinsOnlyWhenItParses) {
  const QHash<QString, QString> chosen{{QStringLiteral("Speaker 1"), QStringLiteral("#EF4444")},
                                       {QStringLiteral("abc"), QStringLiteral("red")}};
  EXPECT_EQ(shownSpeakerColor(QStringLiteral("Speaker 1"), chosen), swatch("Red"));
  EXPECT_EQ(shownSpeakerColor(QStringLiteral("abc"), chosen), swatch("Cyan"));
  EXPECT_EQ(shownSpeakerColor(QStringLiteral("Speaker 2"), chosen), swatch("Purple"));
}

}  // namespace
}  // namespace minutari::app
