#pragma once

#include "app/library/LibraryTypes.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTextFormat>

#include <cstdint>
#include <functional>
#include <utility>

class QTextCursor;

namespace minutari::app {

// A stretch of the transcript's text: start and length in UTF-16 positions.
struct TextRange {
  int start = 0;
  int length = 0;
  int end() const { return start + length; }
  bool operator==(const TextRange&) const = default;
};

// Where a segment's row begins, and where its spoken text begins inside the row.
struct SegmentOffset {
  int64_t segmentID = 0;
  int offset = 0;
  int textOffset = 0;
  bool operator==(const SegmentOffset&) const = default;
};

// What writing the rows produced, in positions counted from where the writing began.
struct TranscriptBuild {
  // Search marks, in text order.
  QList<TextRange> matchRanges;
  // One per segment, in segment order.
  QList<SegmentOffset> segmentOffsets;
  // Bookmarked stretches, drawn by the view as thick underlines.
  QList<TextRange> bookmarkRanges;
};

// The marked characters of each segment's text, by segment: (start, end) pairs, any values.
using BookmarkRanges = QHash<int64_t, QList<std::pair<int64_t, int64_t>>>;
using SpeakerColorFunction = std::function<QColor(const QString& label)>;

// Properties of the character formats the transcript is written with, for the view and for tests.
enum TranscriptProperty : int {
  // Set on the characters of a bookmarked stretch.
  bookmarkedProperty = QTextFormat::UserProperty + 1,
};

struct TranscriptColours {
  QColor label;
  QColor secondary;
  QColor searchHighlight;
  QColor bookmarkUnderline;
  // From the application's palette.
  static TranscriptColours current();
};

// Writes one row per segment at the cursor: "[m:ss]", two spaces, the speaker and ": " when there is a
// speaker, then the text; rows end with a line break but the last. The time stamp carries a seek link,
// the speaker a rename link. The text of each row gets the stretches the search marked in it and the
// bookmarked stretches marked. With `leadingNewline` a line break comes first, as when the rows are
// appended to earlier ones. Writes nothing but the rows; reads nothing but its arguments.
TranscriptBuild writeTranscript(QTextCursor& cursor, const QList<Segment>& segments,
                                const SpeakerColorFunction& speakerColor, const TranscriptMarks& searchMarks,
                                bool leadingNewline, const BookmarkRanges& bookmarkRanges,
                                const TranscriptColours& colours = TranscriptColours::current());

// The link a keyboard user stands on: that of a selection lying within one link (as Tab selects a link
// whole), or of the character after the caret; empty when there is none.
QString linkAtCursor(const QTextCursor& cursor);

// Where writeTranscript will put each row, search hit and bookmarked stretch, from the segments alone:
// nothing is written. Lets a long text be written a part at a time while its positions are known at once.
TranscriptBuild planTranscript(const QList<Segment>& segments, const TranscriptMarks& searchMarks,
                               bool leadingNewline, const BookmarkRanges& bookmarkRanges);

// Writes the rows from `first` up to `last` of a plan made for `segments`, with the hits and stretches the
// plan puts in them, at the cursor: the end of the rows before `first`, written from `origin` on.
void writeRows(QTextCursor& cursor, const QList<Segment>& segments, const TranscriptBuild& plan, qsizetype first,
               qsizetype last, int origin, const SpeakerColorFunction& speakerColor,
               const TranscriptColours& colours = TranscriptColours::current());

// "[62:05]": minutes without a leading zero and not split into hours, seconds always with two digits.
QString transcriptTimestamp(int64_t startMs);

}  // namespace minutari::app
