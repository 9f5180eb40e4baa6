#include "app/library/MeetingSearch.h"

#include <QTimer>

#include "app/library/LibraryReads.h"
#include "app/library/SearchMatching.h"
#include "app/library/TextTrimming.h"
#include "app/support/PoolJob.h"
#include "app/support/Published.h"

namespace minutari::app {

namespace {

constexpr int64_t searchLimit = 50;
constexpr int64_t semanticSearchLimit = 30;
constexpr auto semanticSearchQuiet = std::chrono::milliseconds(350);

// The core's words for a search text past its length limit, followed by the two lengths.
constexpr std::string_view tooLong = "search text too long: ";

QString refusalOf(const std::optional<ffi::CoreString>& failure) {
  const std::string why = failure ? failure->toString() : std::string();
  if (!why.starts_with(tooLong)) return {};
  return QStringLiteral("The search text is too long to search: %1.")
      .arg(QString::fromStdString(why.substr(tooLong.size())));
}

}  // namespace

MeetingSearch::MeetingSearch(const HiddenItems& hidden, QObject* parent)
    : QObject(parent),
      hidden_(hidden),
      quietDelay_([this](std::chrono::milliseconds delay, std::function<void()> fire) {
        QTimer::singleShot(delay, this, std::move(fire));
      }) {}

void MeetingSearch::setSearchQuery(QString query) {
  publish(this, searchQuery_, std::move(query), &MeetingSearch::searchQueryChanged);
}
void MeetingSearch::setTranscriptMatchCount(int count) {
  publish(this, transcriptMatchCount_, count, &MeetingSearch::transcriptMatchCountChanged);
}
void MeetingSearch::setTranscriptMatchIndex(int index) {
  publish(this, transcriptMatchIndex_, index, &MeetingSearch::transcriptMatchIndexChanged);
}
void MeetingSearch::setPendingScrollSegmentID(std::optional<int64_t> segmentID) {
  publish(this, pendingScrollSegmentID_, segmentID, &MeetingSearch::pendingScrollSegmentIDChanged);
}

void MeetingSearch::resetTranscriptMatches() {
  setTranscriptMatchCount(0);
  setTranscriptMatchIndex(0);
}

const TranscriptMarks& MeetingSearch::transcriptMarks(const QString& meetingID, const QList<Segment>& segments) {
  MarkedTranscript& cached = markedTranscript_;
  if (cached.meetingID != meetingID || cached.query != markedQuery_ || cached.segments != segments) {
    cached = {meetingID, markedQuery_, segments,
              markedQuery_.isEmpty() || segments.isEmpty() ? TranscriptMarks()
                                                           : transcriptSearchMarks(meetingID, markedQuery_, segments)};
  }
  return cached.marks;
}

std::optional<Meeting> MeetingSearch::found(const QString& meetingID) const {
  const auto group = std::ranges::find_if(
      searchGroups_, [&](const SearchResultGroup& listed) { return listed.meeting.id == meetingID; });
  if (group == searchGroups_.end()) return std::nullopt;
  return group->meeting;
}

void MeetingSearch::retitle(const QString& meetingID, const QString& title) {
  QList<SearchResultGroup> groups = searchGroups_;
  for (SearchResultGroup& group : groups) {
    if (group.meeting.id != meetingID) continue;
    group.meeting.title = title;
    group.titleMarks = markedQuery_.isEmpty() ? TextMarks() : meetingSearchMarks(markedQuery_, title);
  }
  publish(this, searchGroups_, std::move(groups), &MeetingSearch::searchGroupsChanged);
}

void MeetingSearch::cancelSemanticSearch() {
  if (semanticSearchTask_) semanticSearchTask_->store(true);
}

void MeetingSearch::runSearch() {
  const QString query = trimSpacesAndTabs(searchQuery_);
  cancelSemanticSearch();
  if (query.isEmpty()) {
    publish(this, searchGroups_, QList<SearchResultGroup>(), &MeetingSearch::searchGroupsChanged);
    publish(this, markedQuery_, QString(), &MeetingSearch::markedQueryChanged);
    publish(this, searchRefusal_, QString(), &MeetingSearch::searchRefusalChanged);
    resetTranscriptMatches();
    return;
  }
  publish(this, markedQuery_, query, &MeetingSearch::markedQueryChanged);
  (void)ffi::library_take_read_error();  // an earlier read's failure, not this search's
  QList<SearchResultGroup> meetingGroups = takeList(ffi::library_search_meetings(utf8(query), searchLimit), searchGroupOf);
  for (SearchResultGroup& group : meetingGroups) {
    if (group.matchedTitle) group.titleMarks = meetingSearchMarks(query, group.meeting.title);
  }
  QList<SearchResultGroup> groups = keywordGroups(
      std::move(meetingGroups), takeList(ffi::library_search(utf8(query), searchLimit), keywordHitOf), fetchMeeting);
  publish(this, searchRefusal_, refusalOf(ffi::library_take_read_error()), &MeetingSearch::searchRefusalChanged);
  publishSearchGroups(std::move(groups));
  scheduleSemanticSearch(query);
}

void MeetingSearch::scheduleSemanticSearch(const QString& query) {
  if (!ffi::settings_semantic_search_enabled()) return;
  QSet<int64_t> shown;
  for (const SearchResultGroup& group : searchGroups_) {
    for (const SearchHit& hit : group.snippets) shown.insert(hit.id);
  }
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  semanticSearchTask_ = cancelled;
  quietDelay_(semanticSearchQuiet, [this, guard = QPointer(this), cancelled, query, shown] {
    if (!guard || cancelled->load()) return;
    runOnPool(
        this,
        [cancelled, query]() -> std::optional<QList<SearchHit>> {
          QList<SearchHit> hits =
              takeList(ffi::library_semantic_search(utf8(query), semanticSearchLimit), semanticHitOf);
          if (cancelled->load()) return std::nullopt;
          return hits;
        },
        // A newer search may have started while this result waited for the GUI thread.
        [this, cancelled, query, shown](const std::optional<QList<SearchHit>>& hits) {
          if (hits && !cancelled->load()) mergeSemanticHits(*hits, query, shown);
        });
  });
}

void MeetingSearch::mergeSemanticHits(const QList<SearchHit>& hits, const QString& query, const QSet<int64_t>& shown) {
  if (trimSpacesAndTabs(searchQuery_) != query) return;
  if (auto merged = withSemanticHits(searchGroups_, hits, shown, fetchMeeting)) publishSearchGroups(std::move(*merged));
}

void MeetingSearch::publishSearchGroups(QList<SearchResultGroup> groups) {
  groups.removeIf([this](const SearchResultGroup& group) { return hidden_.hidesMeeting(group.meeting.id); });
  publish(this, searchGroups_, std::move(groups), &MeetingSearch::searchGroupsChanged);
}

void MeetingSearch::clearSearch() {
  setSearchQuery({});
  publish(this, searchGroups_, QList<SearchResultGroup>(), &MeetingSearch::searchGroupsChanged);
  publish(this, markedQuery_, QString(), &MeetingSearch::markedQueryChanged);
  publish(this, searchRefusal_, QString(), &MeetingSearch::searchRefusalChanged);
  setPendingScrollSegmentID(std::nullopt);
  resetTranscriptMatches();
}

}  // namespace minutari::app
