#pragma once

// Where search terms occur in a text, compared the way the library's search compares: lower-cased by the
// full Unicode mapping and stripped of the marks that accent letters, so "cafe" is found in "Café". The
// places found are those of the text as written, whole characters (grapheme clusters) each.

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

// The text as the search compares it: "Café" -> "cafe", "STRASSE" -> "strasse", "İ" -> "i".
QString folded(const QString& text);

// Every occurrence of every term, term by term in their order; one term's occurrences never overlap,
// different terms' may. An empty term finds nothing.
QList<Span> occurrences(const QString& text, const QStringList& terms);

}  // namespace minutari::app::SearchFolding
