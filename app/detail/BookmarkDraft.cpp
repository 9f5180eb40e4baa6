#include "app/detail/BookmarkDraft.h"

#include <algorithm>

namespace minutari::app {

namespace {

bool isBlank(QChar c) { return c.isSpace(); }

}  // namespace

std::optional<BookmarkDraft> bookmarkDraft(TextRange selection, const QString& text,
                                           const QList<SegmentOffset>& offsets, const QList<Segment>& segments) {
  const int start = selection.start;
  if (segments.isEmpty() || offsets.isEmpty() || start < offsets.first().offset) return std::nullopt;
  const auto after = std::ranges::upper_bound(offsets, start, std::less<>(), &SegmentOffset::offset);
  const SegmentOffset& row = *std::prev(after);
  const auto segment = std::ranges::find(segments, row.segmentID, &Segment::id);
  if (segment == segments.end()) return std::nullopt;
  const int rowEnd = after == offsets.end() ? static_cast<int>(text.size()) : after->offset;
  const int end = std::min(rowEnd, start + selection.length);
  if (end <= start || end > text.size()) return std::nullopt;

  // The time stamp and the speaker's name are the row's label, not what was said: a selection that
  // begins in them quotes from the first spoken character.
  int quoteStart = std::max(start, row.textOffset);
  int quoteEnd = end;
  while (quoteStart < quoteEnd && isBlank(text[quoteStart])) ++quoteStart;
  while (quoteEnd > quoteStart && isBlank(text[quoteEnd - 1])) --quoteEnd;
  if (quoteStart >= quoteEnd) return std::nullopt;
  const QString quote = text.mid(quoteStart, quoteEnd - quoteStart);

  BookmarkDraft draft{segment->meetingID, segment->id, segment->startMs, std::nullopt, std::nullopt,
                      segment->speaker,   quote};
  const qsizetype inText = quoteStart - row.textOffset;
  if (inText + quote.size() <= segment->text.size() && QStringView(segment->text).mid(inText, quote.size()) == quote) {
    draft.charStart = inText;
    draft.charEnd = inText + quote.size();
  }
  return draft;
}

}  // namespace minutari::app
