// The keyword results and the semantic hits merged into them after a quiet time.
#include "app/library/SearchMatching.h"
#include "tests/app/library/LibraryModelFixture.h"

#include <QSignalSpy>

#include <atomic>

namespace minutari::app {
namespace {

using test::Gate;
using test::settleBackgroundReads;

MeetingFfi meetingRow(const std::string& id) {
  MeetingFfi row;
  row.id = id;
  row.status = "done";
  return row;
}

SearchHitFfi keywordHit(const std::string& meetingID, int64_t segmentID) {
  return {meetingID, segmentID, 0, 100, "", "text", "\x02text\x03"};
}

SemanticHitFfi semanticHit(const std::string& meetingID, int64_t segmentID) {
  return {meetingID, segmentID, 0, 100, "", "meaning " + std::to_string(segmentID), 0.5F};
}

class Search : public test::LibraryModelTest {
 protected:
  void SetUp() override {
    model_->search().setQuietDelay([this](std::chrono::milliseconds delay, std::function<void()> fire) {
      delays_.push_back(delay);
      pending_.push_back(std::move(fire));
    });
    for (const char* id : {"m1", "m2", "m3"}) core_.addMeeting(meetingRow(id));
    auto& h = core_.handlers();
    h.settings_semantic_search_enabled = [this] { return semanticOn_.load(); };
    h.library_search_meetings = [](const std::string&, int64_t) {
      return std::vector<MeetingSearchHitFfi>{{meetingRow("m1"), true, false, ""}};
    };
    h.library_search = [](const std::string&, int64_t) {
      return std::vector<SearchHitFfi>{keywordHit("m1", 1), keywordHit("m2", 2), keywordHit("m1", 3)};
    };
    h.library_semantic_search = [this](const std::string& query, int64_t limit) {
      semanticQueries_.push_back(query + " " + std::to_string(limit));
      return semanticHits_;
    };
  }

  void type(const QString& query) {
    model_->search().setSearchQuery(query);
    model_->search().runSearch();
  }
  // Lets every quiet time that was started run out, in order.
  void quietTimesPass() {
    for (auto& fire : std::exchange(pending_, {})) fire();
    settleBackgroundReads();
  }
  static QList<int64_t> snippetIDs(const SearchResultGroup& group) {
    QList<int64_t> ids;
    for (const SearchHit& hit : group.snippets) ids.append(hit.id);
    return ids;
  }
  QStringList groupMeetings() const {
    QStringList ids;
    for (const auto& group : model_->search().searchGroups()) ids.append(group.meeting.id);
    return ids;
  }

  std::atomic<bool> semanticOn_{true};
  std::vector<SemanticHitFfi> semanticHits_;
  std::vector<std::string> semanticQueries_;
  std::vector<std::chrono::milliseconds> delays_;
  std::vector<std::function<void()>> pending_;
};

TEST_F(Search, KeywordResultsGroupMeetingsFirstThenHitsByMeetingInArrivalOrder) {
  type(QStringLiteral("\t budget AND Q3 "));
  EXPECT_EQ(model_->search().markedQuery(), QStringLiteral("budget AND Q3"));
  EXPECT_EQ(groupMeetings(), (QStringList{QStringLiteral("m1"), QStringLiteral("m2")}));
  EXPECT_TRUE(model_->search().searchGroups()[0].matchedTitle);
  EXPECT_EQ(snippetIDs(model_->search().searchGroups()[0]), (QList<int64_t>{1, 3}));
  EXPECT_FALSE(model_->search().searchGroups()[1].matchedTitle);
  EXPECT_EQ(delays_, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(350)}));
}

TEST_F(Search, KeystrokesInQuickSuccessionMakeOneSemanticSearchForTheLastQuery) {
  for (const char* query : {"b", "bu", "bud", "budg"}) type(QString::fromLatin1(query));
  EXPECT_EQ(pending_.size(), 4U);
  quietTimesPass();
  EXPECT_EQ(semanticQueries_, (std::vector<std::string>{"budg 30"}));
}

TEST_F(Search, FreshSemanticHitsJoinTheirMeetingsGroupOrOpenNewGroupsInArrivalOrder) {
  core_.handlers().library_get_meeting = [this](const std::string& id) -> std::optional<MeetingFfi> {
    if (id == "deleted") return std::nullopt;
    return core_.meeting(id);
  };
  core_.addMeeting(meetingRow("m4"));
  semanticHits_ = {semanticHit("m4", 50), semanticHit("m3", 30), semanticHit("m1", 1), semanticHit("deleted", 40),
                   semanticHit("m1", 10), semanticHit("m2", 20), semanticHit("m1", 11), semanticHit("m3", 31)};
  type(QStringLiteral("budget"));
  quietTimesPass();
  ASSERT_EQ(groupMeetings(), (QStringList{QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m4"),
                                          QStringLiteral("m3")}));
  const auto& groups = model_->search().searchGroups();
  EXPECT_EQ(snippetIDs(groups[0]), (QList<int64_t>{1, 3, 10, 11})) << "the shown hit 1 is not added again";
  EXPECT_TRUE(groups[0].matchedTitle);
  EXPECT_FALSE(groups[0].snippets[1].bySemantic);
  EXPECT_TRUE(groups[0].snippets[2].bySemantic);
  EXPECT_EQ(groups[0].snippets[2].snippet, QStringLiteral("meaning 10"));
  EXPECT_EQ(snippetIDs(groups[1]), (QList<int64_t>{2, 20}));
  EXPECT_EQ(snippetIDs(groups[2]), (QList<int64_t>{50}));
  EXPECT_EQ(snippetIDs(groups[3]), (QList<int64_t>{30, 31}));
  EXPECT_FALSE(groups[3].matchedTitle);
  EXPECT_FALSE(groups[3].matchedSummary);
  EXPECT_TRUE(groups[3].matchedSpeakers.isEmpty());
}

TEST_F(Search, NothingIsWrittenWhenTheQueryChangedOrNothingIsNew) {
  semanticHits_ = {semanticHit("m2", 2), semanticHit("m1", 3)};
  type(QStringLiteral("budget"));
  QSignalSpy written(&model_->search(), &MeetingSearch::searchGroupsChanged);
  quietTimesPass();
  EXPECT_EQ(semanticQueries_.size(), 1U);
  EXPECT_EQ(written.count(), 0) << "every semantic hit was already shown";

  semanticHits_ = {semanticHit("m3", 30)};
  type(QStringLiteral("budget"));
  const auto keywordGroups = model_->search().searchGroups();
  // The field changes without a new search yet: the merge belongs to a query no longer there.
  model_->search().setSearchQuery(QStringLiteral("budgets"));
  written.clear();
  quietTimesPass();
  EXPECT_EQ(semanticQueries_.size(), 2U);
  EXPECT_EQ(written.count(), 0);
  EXPECT_EQ(model_->search().searchGroups(), keywordGroups);
}

TEST_F(Search, AKeystrokeWhileTheCoreSearchesDropsThatSearchsResult) {
  Gate gate;
  std::atomic<bool> searching{false};
  core_.handlers().library_semantic_search = [&](const std::string&, int64_t) {
    searching = true;
    gate.wait();
    return std::vector<SemanticHitFfi>{semanticHit("m3", 30)};
  };
  type(QStringLiteral("budget"));
  for (auto& fire : std::exchange(pending_, {})) fire();
  ASSERT_TRUE(QTest::qWaitFor([&] { return searching.load(); }, 30000));
  semanticOn_ = false;
  type(QStringLiteral("budget"));
  gate.open();
  settleBackgroundReads();
  EXPECT_EQ(groupMeetings(), (QStringList{QStringLiteral("m1"), QStringLiteral("m2")}));
}

TEST_F(Search, ASearchForTheSameQueryDropsASemanticResultStillOnItsWayToTheGuiThread) {
  semanticHits_ = {semanticHit("m3", 30)};
  type(QStringLiteral("budget"));
  for (auto& fire : std::exchange(pending_, {})) fire();
  // The core has answered; its result waits in the event queue.
  QThreadPool::globalInstance()->waitForDone();
  ASSERT_EQ(semanticQueries_.size(), 1U);
  type(QStringLiteral("budget"));
  QCoreApplication::processEvents();
  EXPECT_EQ(groupMeetings(), (QStringList{QStringLiteral("m1"), QStringLiteral("m2")}));
  quietTimesPass();
  ASSERT_EQ(groupMeetings(), (QStringList{QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3")}));
  EXPECT_EQ(snippetIDs(model_->search().searchGroups()[2]), (QList<int64_t>{30})) << "the hit is shown once";
}

TEST_F(Search, WithoutAnInjectedDelayTheSearchRunsOnceTheQuietTimeIsOver) {
  semanticHits_ = {semanticHit("m3", 30)};
  LibraryModel model;
  model.search().setSearchQuery(QStringLiteral("budget"));
  model.search().runSearch();
  EXPECT_TRUE(semanticQueries_.empty()) << "not before the quiet time";
  ASSERT_TRUE(QTest::qWaitFor([&] { return model.search().searchGroups().size() == 3; }, 30000));
  EXPECT_EQ(semanticQueries_, (std::vector<std::string>{"budget 30"}));
}

TEST_F(Search, WithSemanticSearchOffNothingIsScheduled) {
  semanticOn_ = false;
  type(QStringLiteral("budget"));
  EXPECT_TRUE(pending_.empty());
  EXPECT_EQ(core_.callCount("settings_semantic_search_enabled"), 1U);
  semanticOn_ = true;
  type(QStringLiteral("budget"));
  EXPECT_EQ(pending_.size(), 1U) << "the switch is read on every search";
}

TEST_F(Search, ClearingEmptiesTheSearchAndALateSemanticResultFindsTheQueryGone) {
  semanticHits_ = {semanticHit("m3", 30)};
  type(QStringLiteral("budget"));
  model_->search().setPendingScrollSegmentID(3);
  model_->search().setTranscriptMatchCount(5);
  model_->search().setTranscriptMatchIndex(2);
  model_->search().clearSearch();
  quietTimesPass();
  EXPECT_TRUE(model_->search().searchQuery().isEmpty());
  EXPECT_TRUE(model_->search().searchGroups().isEmpty());
  EXPECT_TRUE(model_->search().markedQuery().isEmpty());
  EXPECT_FALSE(model_->search().pendingScrollSegmentID());
  EXPECT_EQ(model_->search().transcriptMatchCount(), 0);
  EXPECT_EQ(model_->search().transcriptMatchIndex(), 0);

  type(QStringLiteral("budget"));
  type(QStringLiteral(" \t"));
  EXPECT_TRUE(model_->search().searchGroups().isEmpty());
  quietTimesPass();
  EXPECT_EQ(semanticQueries_.size(), 1U) << "an empty query cancels the pending search and schedules none";
}

}  // namespace
}  // namespace minutari::app
