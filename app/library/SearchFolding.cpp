#include "app/library/SearchFolding.h"

#include <QTextBoundaryFinder>

#include <unicode/casemap.h>
#include <unicode/edits.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace minutari::app::SearchFolding {

namespace {

QList<qsizetype> characterStarts(const QString& text) {
  QList<qsizetype> starts{0};
  QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype at = boundaries.toNextBoundary(); at > 0; at = boundaries.toNextBoundary()) starts.append(at);
  return starts;
}

bool isAscii(const QString& text) {
  return std::ranges::all_of(text, [](QChar c) { return c.unicode() < 0x80; });
}

// The whole text lower-cased at once, as a capital sigma lowers by its place in the word; the edits map
// positions of the text to positions of the result. Text the mapping cannot take stays as it is.
icu::UnicodeString lowerCased(const QString& text, icu::Edits& edits) {
  const auto* source = reinterpret_cast<const char16_t*>(text.utf16());
  const auto length = static_cast<int32_t>(text.size());
  UErrorCode status = U_ZERO_ERROR;
  const int32_t needed = icu::CaseMap::toLower("", 0, source, length, nullptr, 0, nullptr, status);
  icu::UnicodeString lowered;
  status = U_ZERO_ERROR;
  char16_t* buffer = lowered.getBuffer(needed);
  const int32_t written = icu::CaseMap::toLower("", 0, source, length, buffer, needed, &edits, status);
  lowered.releaseBuffer(U_SUCCESS(status) ? written : 0);
  if (U_FAILURE(status)) {
    edits.reset();
    return {false, source, length};
  }
  return lowered;
}

// A character lowered, decomposed and without its non-spacing marks, appended to `out`.
void appendBare(const icu::UnicodeString& lowered, int32_t from, int32_t to, QString& out) {
  if (to - from == 1 && lowered.charAt(from) < 0x80) {
    out.append(QChar(lowered.charAt(from)));
    return;
  }
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* decompose = icu::Normalizer2::getNFDInstance(status);
  const icu::UnicodeString piece(lowered, from, to - from);
  const icu::UnicodeString decomposed = U_SUCCESS(status) ? decompose->normalize(piece, status) : piece;
  const icu::UnicodeString& parts = U_SUCCESS(status) ? decomposed : piece;
  for (int32_t at = 0; at < parts.length(); at = parts.moveIndex32(at, 1)) {
    const UChar32 c = parts.char32At(at);
    if (u_charType(c) == U_NON_SPACING_MARK) continue;
    const char32_t code = static_cast<char32_t>(c);
    out.append(QString::fromUcs4(&code, 1));
  }
}

QString fold(const QString& text) {
  // ASCII words, the common case, only lower their letters.
  if (isAscii(text)) return text.toLower();
  const QList<qsizetype> starts = characterStarts(text);
  icu::Edits edits;
  const icu::UnicodeString lowered = lowerCased(text, edits);
  icu::Edits::Iterator positions = edits.getFineIterator();
  const auto loweredAt = [&](qsizetype position) {
    if (!edits.hasChanges()) return static_cast<int32_t>(position);
    UErrorCode status = U_ZERO_ERROR;
    const int32_t at = positions.destinationIndexFromSourceIndex(static_cast<int32_t>(position), status);
    return U_SUCCESS(status) ? at : lowered.length();
  };
  QString folding;
  folding.reserve(text.size());
  int32_t from = 0;
  for (qsizetype character = 0; character + 1 < starts.size(); ++character) {
    const int32_t to = loweredAt(starts[character + 1]);
    appendBare(lowered, from, to, folding);
    from = to;
  }
  return folding;
}

// The combining marks that accent letters (grave, acute, circumflex, tilde, macron, diaeresis, ring,
// caron, cedilla, ogonek and their kin), which the index keeps inside a word and then drops.
bool isAccentMark(char32_t c) { return c >= 0x0300 && c <= 0x036F; }

// The words of a text as UTF-16 spans of the text as written.
QList<Span> words(const QString& text) {
  QList<Span> found;
  qsizetype start = -1;
  for (qsizetype at = 0; at < text.size();) {
    const bool pair = text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
    const char32_t c = pair ? QChar::surrogateToUcs4(text[at], text[at + 1]) : text[at].unicode();
    if (isWordCharacter(c)) {
      if (start < 0) start = at;
    } else if (start >= 0) {
      found.append({start, at - start});
      start = -1;
    }
    at += pair ? 2 : 1;
  }
  if (start >= 0) found.append({start, text.size() - start});
  return found;
}

}  // namespace

bool isWordCharacter(char32_t c) {
  if (QChar::isLetter(c) || QChar::isNumber(c) || isAccentMark(c)) return true;
  return QChar::category(c) == QChar::Other_PrivateUse;
}

QString folded(const QString& text) { return fold(text); }

QList<Span> occurrences(const QString& text, const QStringList& terms) {
  QList<Span> found;
  if (terms.isEmpty()) return found;
  const QList<Span> spoken = words(text);
  QStringList foldedWords;
  foldedWords.reserve(spoken.size());
  for (const Span& word : spoken) foldedWords.append(fold(text.mid(word.start, word.length)));
  for (const QString& term : terms) {
    const bool excluded = term.startsWith(exclusionMark);
    const QString asked = excluded ? term.sliced(1) : term;
    const bool prefix = asked.endsWith(prefixMark);
    const QString wanted = fold(prefix ? asked.chopped(1) : asked);
    if (wanted.isEmpty()) continue;
    QList<Span> ofTerm;
    for (qsizetype i = 0; i < spoken.size(); ++i) {
      if (prefix ? foldedWords[i].startsWith(wanted) : foldedWords[i] == wanted) ofTerm.append(spoken[i]);
    }
    // The search finds a text only when it holds every term and none of those it excludes.
    if (ofTerm.isEmpty() != excluded) return {};
    found.append(ofTerm);
  }
  return found;
}

}  // namespace minutari::app::SearchFolding
