#include "app/library/SearchMatching.h"

#include <QHash>

#include <utility>

namespace minutari::app {

namespace {

// Puts each hit under its meeting's group, in the hits' order; a meeting without a group gets a new one at
// the end, or loses its hits when it no longer exists.
void appendHitsByMeeting(QList<SearchResultGroup>& groups, const QList<SearchHit>& hits, const MeetingLookup& lookup) {
  QStringList meetingOrder;
  QHash<QString, QList<SearchHit>> hitsOfMeeting;
  for (const SearchHit& hit : hits) {
    if (!hitsOfMeeting.contains(hit.meetingID)) meetingOrder.append(hit.meetingID);
    hitsOfMeeting[hit.meetingID].append(hit);
  }
  QHash<QString, qsizetype> groupOfMeeting;
  for (qsizetype i = 0; i < groups.size(); ++i) groupOfMeeting.insert(groups[i].meeting.id, i);
  for (const QString& meetingID : meetingOrder) {
    const QList<SearchHit>& meetingHits = hitsOfMeeting[meetingID];
    if (const auto group = groupOfMeeting.constFind(meetingID); group != groupOfMeeting.cend()) {
      groups[*group].snippets.append(meetingHits);
    } else if (auto meeting = lookup(meetingID)) {
      groupOfMeeting.insert(meetingID, groups.size());
      groups.append({.meeting = std::move(*meeting), .snippets = meetingHits});
    }
  }
}

}  // namespace

QList<SearchResultGroup> keywordGroups(QList<SearchResultGroup> meetingGroups, const QList<SearchHit>& hits,
                                       const MeetingLookup& lookup) {
  appendHitsByMeeting(meetingGroups, hits, lookup);
  return meetingGroups;
}

std::optional<QList<SearchResultGroup>> withSemanticHits(QList<SearchResultGroup> groups, const QList<SearchHit>& hits,
                                                         const QSet<int64_t>& shown, const MeetingLookup& lookup) {
  QList<SearchHit> fresh;
  for (const SearchHit& hit : hits) {
    if (!shown.contains(hit.id)) fresh.append(hit);
  }
  if (fresh.isEmpty()) return std::nullopt;
  appendHitsByMeeting(groups, fresh, lookup);
  return groups;
}

}  // namespace minutari::app
