// The highlight finds what the search found: case and accents folded as the core folds them, and each
// occurrence marked on the whole characters of the text as written.
#include "app/library/SearchFolding.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

namespace minutari::app {
namespace {

using SearchFolding::Span;

TEST(SearchFolding, FoldsCaseAndAccentsAsTheLibrarysSearch) {
  const struct {
    QString text;
    QString folded;
  } cases[] = {
      {QStringLiteral("Caf\u00e9"), QStringLiteral("cafe")},
      {QStringLiteral("Cafe\u0301"), QStringLiteral("cafe")},
      {QStringLiteral("J\u00dcRGEN"), QStringLiteral("jurgen")},
      // Lower-casing keeps the sharp s; the dotted capital I lowers to i and a dot above, which goes.
      {QStringLiteral("Stra\u00dfe"), QStringLiteral("stra\u00dfe")},
      {QStringLiteral("\u0130stanbul"), QStringLiteral("istanbul")},
      // A capital sigma lowers by its place in the word, as the whole text is lowered at once.
      {QStringLiteral("\u039f\u0394\u039f\u03a3 \u03a3\u039f"), QStringLiteral("\u03bf\u03b4\u03bf\u03c2 \u03c3\u03bf")},
      {QStringLiteral("\u00c5ngstr\u00f6m 12"), QStringLiteral("angstrom 12")},
  };
  for (const auto& c : cases) EXPECT_EQ(SearchFolding::folded(c.text), c.folded) << c.text.toStdString();
}

TEST(SearchFolding, OccurrencesCoverTheWholeCharactersOfTheTextAsWritten) {
  const struct {
    QString text;
    QStringList terms;
    QList<Span> found;
  } cases[] = {
      {QStringLiteral("Caf\u00e9 society"), {QStringLiteral("cafe")}, {{0, 4}}},
      {QStringLiteral("Caf\u00e9 society"), {QStringLiteral("caf\u00e9")}, {{0, 4}}},
      // Decomposed: the accent is a character's second code unit and is highlighted with its letter.
      {QStringLiteral("Cafe\u0301 society"), {QStringLiteral("cafe")}, {{0, 5}}},
      {QStringLiteral("Cafe\u0301 society"), {QStringLiteral("caf")}, {{0, 3}}},
      {QStringLiteral("a Cafe\u0301, a CAF\u00c9"), {QStringLiteral("caf\u00e9")}, {{2, 5}, {11, 4}}},
      // A term that ends inside a folded character takes the whole character.
      {QStringLiteral("\u0130stanbul trip"), {QStringLiteral("i")}, {{0, 1}, {11, 1}}},
      {QStringLiteral("\u0130stanbul trip"), {QStringLiteral("trip")}, {{9, 4}}},
      {QStringLiteral("STRASSE and Stra\u00dfe"), {QStringLiteral("stra\u00dfe")}, {{12, 6}}},
      {QStringLiteral("STRASSE and Stra\u00dfe"), {QStringLiteral("strasse")}, {{0, 7}}},
      // Characters outside the basic plane are two code units each.
      {QStringLiteral("\U0001F600 J\u00fcrgen"), {QStringLiteral("jurgen")}, {{3, 6}}},
      {QStringLiteral("\u039f\u0394\u039f\u03a3"), {QStringLiteral("\u03bf\u03b4\u03bf\u03c2")}, {{0, 4}}},
      // Each term in turn; one term's occurrences never overlap, different terms' may.
      {QStringLiteral("aaaa"), {QStringLiteral("aa")}, {{0, 2}, {2, 2}}},
      {QStringLiteral("xabcdx"), {QStringLiteral("abc"), QStringLiteral("bcd")}, {{1, 3}, {2, 3}}},
      {QStringLiteral("Meeting"), {QString(), QStringLiteral("\u0301"), QStringLiteral("ing")}, {{4, 3}}},
      {QStringLiteral("Meeting"), {}, {}},
      {QString(), {QStringLiteral("a")}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SearchFolding::occurrences(c.text, c.terms), c.found) << c.text.toStdString() << " / "
                                                                      << c.terms.join(u',').toStdString();
  }
}

}  // namespace
}  // namespace minutari::app
