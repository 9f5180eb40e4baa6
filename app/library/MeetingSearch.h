#pragma once

// The library's search: keyword results read at once on the GUI thread, semantic hits read on the pool after
// a quiet moment and merged in while their query still stands; and the place in the transcript the
// results lead to.

#include <QObject>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "app/library/LibraryTypes.h"

namespace minutari::app {

class MeetingSearch : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
  Q_PROPERTY(QList<SearchResultGroup> searchGroups READ searchGroups NOTIFY searchGroupsChanged)
  Q_PROPERTY(QString searchRefusal READ searchRefusal NOTIFY searchRefusalChanged)
  Q_PROPERTY(QString markedQuery READ markedQuery NOTIFY markedQueryChanged)
  Q_PROPERTY(int transcriptMatchCount READ transcriptMatchCount WRITE setTranscriptMatchCount NOTIFY
                 transcriptMatchCountChanged)
  Q_PROPERTY(int transcriptMatchIndex READ transcriptMatchIndex WRITE setTranscriptMatchIndex NOTIFY
                 transcriptMatchIndexChanged)
  Q_PROPERTY(std::optional<int64_t> pendingScrollSegmentID READ pendingScrollSegmentID WRITE setPendingScrollSegmentID
                 NOTIFY pendingScrollSegmentIDChanged)

 public:
  // Calls `fire` once `delay` has passed, unless the search is gone by then. Tests replace it to fire at will.
  using QuietDelay = std::function<void(std::chrono::milliseconds delay, std::function<void()> fire)>;

  // `hidden` is the library's: removals that can still be undone stay out of the results.
  explicit MeetingSearch(const HiddenItems& hidden, QObject* parent = nullptr);

  void setQuietDelay(QuietDelay delay) { quietDelay_ = std::move(delay); }

  const QString& searchQuery() const { return searchQuery_; }
  void setSearchQuery(QString query);
  const QList<SearchResultGroup>& searchGroups() const { return searchGroups_; }
  // Why the core searched nothing for the query (a text past its length limit); empty when it searched.
  const QString& searchRefusal() const { return searchRefusal_; }
  // The query whose matches are marked: that of the results shown, empty when there are none.
  const QString& markedQuery() const { return markedQuery_; }
  // Where the marked query matched in the meeting's transcript, by the full-text index's own account, for
  // the segments given. Asked of the core once for each meeting, query and transcript.
  const TranscriptMarks& transcriptMarks(const QString& meetingID, const QList<Segment>& segments);
  int transcriptMatchCount() const { return transcriptMatchCount_; }
  void setTranscriptMatchCount(int count);
  int transcriptMatchIndex() const { return transcriptMatchIndex_; }
  void setTranscriptMatchIndex(int index);
  const std::optional<int64_t>& pendingScrollSegmentID() const { return pendingScrollSegmentID_; }
  void setPendingScrollSegmentID(std::optional<int64_t> segmentID);

  // The meeting of a result group, if one holds it.
  std::optional<Meeting> found(const QString& meetingID) const;
  void runSearch();
  void clearSearch();
  // A renamed meeting shows its new title in the results.
  void retitle(const QString& meetingID, const QString& title);
  // No match in the transcript is counted or chosen.
  void resetTranscriptMatches();

 Q_SIGNALS:
  void searchQueryChanged();
  void searchGroupsChanged();
  void searchRefusalChanged();
  void markedQueryChanged();
  void transcriptMatchCountChanged();
  void transcriptMatchIndexChanged();
  void pendingScrollSegmentIDChanged();

 private:
  // The pending semantic search: set once a newer search makes it pointless.
  using CancelToken = std::shared_ptr<std::atomic<bool>>;

  void cancelSemanticSearch();
  void scheduleSemanticSearch(const QString& query);
  void mergeSemanticHits(const QList<SearchHit>& hits, const QString& query, const QSet<int64_t>& shown);
  void publishSearchGroups(QList<SearchResultGroup> groups);

  const HiddenItems& hidden_;
  QString searchQuery_;
  QList<SearchResultGroup> searchGroups_;
  QString searchRefusal_;
  QString markedQuery_;
  struct MarkedTranscript {
    QString meetingID;
    QString query;
    QList<Segment> segments;
    TranscriptMarks marks;
  };
  MarkedTranscript markedTranscript_;
  int transcriptMatchCount_ = 0;
  int transcriptMatchIndex_ = 0;
  std::optional<int64_t> pendingScrollSegmentID_;
  CancelToken semanticSearchTask_;
  QuietDelay quietDelay_;
};

}  // namespace minutari::app
