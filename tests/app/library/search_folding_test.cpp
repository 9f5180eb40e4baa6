// The highlight finds what the search found: whole words, case and accents folded as the core folds them,
// each marked on the word as written.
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

TEST(SearchFolding, TermsFindWholeWordsAsWritten) {
  const struct {
    QString text;
    QStringList terms;
    QList<Span> found;
  } cases[] = {
      // Only whole words: the search never finds a term inside a longer word.
      {QStringLiteral("party art Art's start"), {QStringLiteral("art")}, {{6, 3}, {10, 3}}},
      {QStringLiteral("Meeting about meetings"), {QStringLiteral("ing"), QStringLiteral("meet")}, {}},
      {QStringLiteral("p\u00b7art\u00b7y"), {QStringLiteral("art")}, {{2, 3}}},
      {QStringLiteral("follow-up_2 q3"), {QStringLiteral("up"), QStringLiteral("q3")}, {{7, 2}, {12, 2}}},
      // A term ending in "*" finds the words it begins, each marked whole.
      {QStringLiteral("party art apart"), {QStringLiteral("par*")}, {{0, 5}}},
      {QStringLiteral("Caf\u00e9s and cafe"), {QStringLiteral("caf*")}, {{0, 5}, {10, 4}}},
      // Accents fold both ways, a decomposed accent belongs to its word and is marked with it.
      {QStringLiteral("Caf\u00e9 society"), {QStringLiteral("cafe")}, {{0, 4}}},
      {QStringLiteral("Caf\u00e9 society"), {QStringLiteral("caf\u00e9")}, {{0, 4}}},
      {QStringLiteral("Cafe\u0301 society"), {QStringLiteral("cafe")}, {{0, 5}}},
      {QStringLiteral("Cafe\u0301 society"), {QStringLiteral("caf")}, {}},
      {QStringLiteral("a Cafe\u0301, a CAF\u00c9"), {QStringLiteral("caf\u00e9")}, {{2, 5}, {11, 4}}},
      {QStringLiteral("\u0130stanbul trip"), {QStringLiteral("istanbul")}, {{0, 8}}},
      {QStringLiteral("STRASSE and Stra\u00dfe"), {QStringLiteral("stra\u00dfe")}, {{12, 6}}},
      // Characters outside the basic plane are two code units each; an emoji separates words.
      {QStringLiteral("\U0001F600J\u00fcrgen"), {QStringLiteral("jurgen")}, {{2, 6}}},
      {QStringLiteral("\U00010400x"), {QStringLiteral("\U00010428x")}, {{0, 3}}},
      {QStringLiteral("\u039f\u0394\u039f\u03a3"), {QStringLiteral("\u03bf\u03b4\u03bf\u03c2")}, {{0, 4}}},
      // Only a text that holds every term and none of those excluded was found; nothing else is marked.
      {QStringLiteral("an art party"), {QStringLiteral("art"), QStringLiteral("party")}, {{3, 3}, {7, 5}}},
      {QStringLiteral("an art party"), {QStringLiteral("art"), QStringLiteral("tea")}, {}},
      {QStringLiteral("an art party"), {QStringLiteral("art"), QStringLiteral("-tea")}, {{3, 3}}},
      {QStringLiteral("an art party"), {QStringLiteral("art"), QStringLiteral("-part*")}, {}},
      // Each term in turn; a word two terms find is listed for each.
      {QStringLiteral("plan the PLAN"), {QStringLiteral("plan"), QStringLiteral("pla*")}, {{0, 4}, {9, 4}, {0, 4}, {9, 4}}},
      {QStringLiteral("Meeting"), {QString(), QStringLiteral("\u0301"), QStringLiteral("*")}, {}},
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
