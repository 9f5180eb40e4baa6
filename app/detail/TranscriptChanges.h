#pragma once

#include "app/detail/TranscriptDocument.h"
#include "app/library/LibraryTypes.h"

#include <QList>
#include <QString>

namespace minutari::app {

// What tells one redraw's transcript from the last one's, cheaply: the rows, compared by what they show, and
// the bookmarks, as a key.

// Whether `rows` begins with exactly the rows of `prefix`.
bool startsWithRows(const QList<Segment>& rows, const QList<Segment>& prefix);
bool sameRows(const QList<Segment>& a, const QList<Segment>& b);
// Equal for bookmarks that mark the same stretches.
QString bookmarkKey(const QList<Bookmark>& bookmarks);
// The marked stretch of each bookmark that has one, by segment.
BookmarkRanges rangesOf(const QList<Bookmark>& bookmarks);

}  // namespace minutari::app
