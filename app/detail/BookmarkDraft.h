#pragma once

#include "app/detail/TranscriptDocument.h"
#include "app/library/LibraryTypes.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace minutari::app {

// The bookmark a selection in the transcript proposes: the segment whose row the selection begins in,
// and the selected characters of that row.
struct BookmarkDraft {
  QString meetingID;
  int64_t segmentID = 0;
  int64_t startMs = 0;
  // The quote's place in the segment's text (UTF-16 positions); both absent when the shown row does not
  // hold the segment's text as stored.
  std::optional<int64_t> charStart;
  std::optional<int64_t> charEnd;
  QString speaker;
  QString quote;

  bool operator==(const BookmarkDraft&) const = default;
};

// The proposal of the selection `selection` of the shown text `text`, whose rows begin at `offsets`;
// a selection running into the next row is cut at the end of its first row, one beginning in the row's
// time stamp or name starts at its spoken text. None when the selection
// holds nothing but white space or lies before the first row.
std::optional<BookmarkDraft> bookmarkDraft(TextRange selection, const QString& text,
                                           const QList<SegmentOffset>& offsets, const QList<Segment>& segments);

}  // namespace minutari::app
