#pragma once

// Texts and colours the library window's lists show, as pure functions of the values they describe.

#include "app/library/LibraryTypes.h"

#include <QColor>
#include <QPalette>
#include <QString>

namespace minutari::app::browser {

// A position in a meeting as minutes and seconds ("1:23", "75:00"); minutes are not capped.
QString positionText(int64_t ms);
// "1 bookmark", "0 bookmarks".
QString bookmarkCountText(qsizetype count);
// The colour a meeting's status text is drawn in.
QColor statusColor(const QString& status, const QPalette& palette);
// Why a meeting filter lists nothing; empty for the bookmark filters.
QString filterEmptyText(const LibraryFilter& filter);
// What the search field's text searches under `filter`, said beside the field while it holds text: the
// meeting filters' search covers the whole library, a bookmark filter's narrows that filter's bookmarks.
// Empty for the all-meetings filter, where the sidebar already says so. `bookmarkFolderName` names the
// folder of a bookmark folder filter.
QString searchScopeText(const LibraryFilter& filter, const QString& bookmarkFolderName);
// A file name base from a meeting title: path separators, colons and control characters become "-",
// blanks at either end go, and the result fits a file name of 255 bytes with `extension` (".mp3").
QString sanitizedFileName(const QString& title, const QString& extension);
// What a list row reads as to a screen reader, its parts said one after another: the parts trimmed and joined
// by ", ", the empty ones left out, with every line break, tab or other control character in them (a search's
// match markers, a pasted title) read as a space.
QString spokenRow(const QStringList& parts);

}  // namespace minutari::app::browser
