#pragma once

// Where search terms occur in a text, by the rule of the library's full-text search: a term finds whole
// words only ("art" finds "Art" and "art's", never "party"), or the words it begins when it ends in "*", and
// only in a text that holds every term and none of those excluded;
// words are compared lower-cased by the full Unicode mapping and stripped of the marks that accent letters,
// so "cafe" is found in "Café". The places found are those of the words as written.

#include <QList>
#include <QString>
#include <QStringList>

namespace minutari::app::SearchFolding {

// UTF-16 positions in the text as written.
struct Span {
  qsizetype start = 0;
  qsizetype length = 0;
  bool operator==(const Span&) const = default;
};

// What "*" after a term asks for: the words that begin with it.
inline constexpr QChar prefixMark = u'*';
// What "-" before a term says: the texts found lack it.
inline constexpr QChar exclusionMark = u'-';

// A character of a word as the full-text index splits text: letters, digits, characters for private use
// and the accents that combine with a letter; every other character separates words.
bool isWordCharacter(char32_t c);

// The text as the search compares it: "Café" -> "cafe", "STRASSE" -> "strasse", "İ" -> "i".
QString folded(const QString& text);

// Every word that a term finds, term by term in their order; a word found by two terms is listed for
// each. As the search finds a text only when it holds every term and none it excludes, a text that lacks a
// term or holds an excluded one has nothing marked. An empty term is passed over.
QList<Span> occurrences(const QString& text, const QStringList& terms);

}  // namespace minutari::app::SearchFolding
