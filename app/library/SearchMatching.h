#pragma once

// The pieces of the library search that need no model: the keyword results as groups, and the semantic
// hits merged into them.

#include "app/library/LibraryTypes.h"

#include <QSet>

#include <functional>

namespace minutari::app {

using MeetingLookup = std::function<std::optional<Meeting>(const QString& meetingID)>;

// Meetings found by title, summary or speaker first, then the transcript hits, each under its meeting's
// group; a hit of a meeting not yet grouped opens a group at the end (dropped when the meeting is gone).
QList<SearchResultGroup> keywordGroups(QList<SearchResultGroup> meetingGroups, const QList<SearchHit>& hits,
                                       const MeetingLookup& lookup);

// The semantic hits not `shown` yet added to `groups`: after the snippets of their meeting's group, or in
// new groups at the end in order of arrival. None when nothing is new.
std::optional<QList<SearchResultGroup>> withSemanticHits(QList<SearchResultGroup> groups, const QList<SearchHit>& hits,
                                                         const QSet<int64_t>& shown, const MeetingLookup& lookup);

}  // namespace minutari::app
