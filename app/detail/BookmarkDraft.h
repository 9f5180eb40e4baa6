#pragma once

#include "app/detail/TranscriptDocument.h"
#include "app/library/LibraryTypes.h"

#include <QList>

#include <optional>

namespace minutari::app {

// The bookmark the selection `selection` of the shown text `text` proposes, whose rows begin at `offsets`:
// the segment whose row the selection begins in, and the selected characters of that row. A selection
// running into the next row is cut at the end of its first row, one beginning in the row's time stamp or
// name starts at its spoken text. None when the selection holds nothing but white space or lies before the
// first row.
std::optional<BookmarkDraft> bookmarkDraft(TextRange selection, const QString& text,
                                           const QList<SegmentOffset>& offsets, const QList<Segment>& segments);

}  // namespace minutari::app
