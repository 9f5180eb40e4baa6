#include "app/detail/TranscriptChanges.h"

#include <QStringList>

#include <algorithm>

namespace minutari::app {

namespace {

bool sameRow(const Segment& a, const Segment& b) {
  return a.id == b.id && a.speaker == b.speaker && a.text == b.text && a.startMs == b.startMs;
}

QString optionalText(const std::optional<int64_t>& value) { return QString::number(value.value_or(-1)); }

}  // namespace

bool startsWithRows(const QList<Segment>& rows, const QList<Segment>& prefix) {
  if (rows.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), rows.begin(), sameRow);
}

bool sameRows(const QList<Segment>& a, const QList<Segment>& b) {
  return a.isSharedWith(b) || (a.size() == b.size() && startsWithRows(a, b));
}

QString bookmarkKey(const QList<Bookmark>& bookmarks) {
  QStringList entries;
  entries.reserve(bookmarks.size());
  for (const Bookmark& bookmark : bookmarks) {
    entries.append(QStringLiteral("%1|%2|%3|%4")
                       .arg(QString::number(bookmark.id), optionalText(bookmark.segmentID),
                            optionalText(bookmark.charStart), optionalText(bookmark.charEnd)));
  }
  return entries.join(QLatin1Char(';'));
}

BookmarkRanges rangesOf(const QList<Bookmark>& bookmarks) {
  BookmarkRanges ranges;
  for (const Bookmark& bookmark : bookmarks) {
    if (!bookmark.segmentID || !bookmark.charStart || !bookmark.charEnd) continue;
    if (*bookmark.charStart >= *bookmark.charEnd) continue;
    ranges[*bookmark.segmentID].append({*bookmark.charStart, *bookmark.charEnd});
  }
  return ranges;
}

}  // namespace minutari::app
