// A fresh model, the lookups of a meeting and of the playing segment, deleting a meeting, and a meeting
// list that moves the selection while a selection load still runs.
#include "app/support/AppEvents.h"
#include "tests/app/library/LibraryModelFixture.h"

namespace minutari::app {
namespace {

using test::doneMeeting;
using test::settleBackgroundReads;

class Lookup : public test::LibraryModelTest {
 protected:
  void SetUp() override {
    test::scriptMeetingDetails(core_);
    for (const char* id : {"A", "B"}) core_.addMeeting(doneMeeting(id));
  }
};

TEST_F(Lookup, AFreshModelHasItsDefaultsAndWritingPropertiesReloadsNothing) {
  LibraryModel fresh;
  EXPECT_TRUE(fresh.list().windowActive());
  EXPECT_EQ(fresh.list().filter(), LibraryFilter::all());
  EXPECT_EQ(fresh.list().bookmarkSort(), BookmarkSort::added);
  EXPECT_EQ(fresh.list().selectedMeetingID(), std::nullopt);
  EXPECT_TRUE(fresh.list().meetings().isEmpty());
  EXPECT_FALSE(fresh.selected().isSummarizing());
  EXPECT_EQ(fresh.selected().pendingSeekMs(), std::nullopt);
  fresh.list().setFilter(LibraryFilter::tag(3));
  fresh.list().setBookmarkSort(BookmarkSort::alpha);
  fresh.search().setSearchQuery(QStringLiteral("budget"));
  fresh.list().setWindowActive(false);
  settleBackgroundReads();
  EXPECT_TRUE(core_.calls().empty());
}

TEST_F(Lookup, StoredVideoNamesReloadOnlyTheSelectedMeeting) {
  model_->refreshMeetings();
  settleBackgroundReads();
  ASSERT_EQ(model_->list().selectedMeetingID(), QStringLiteral("A"));
  struct Case {
    QString meetingID;
    std::size_t segmentReads;
  };
  for (const auto& [meetingID, segmentReads] : {Case{QString(), 0}, Case{QStringLiteral("B"), 0}, Case{QStringLiteral("A"), 1}}) {
    const auto before = core_.callCount("library_list_segments");
    const auto suggestions = core_.callCount("library_list_speaker_suggestions");
    Q_EMIT AppEvents::instance().videoNamesUpdated(meetingID);
    settleBackgroundReads();
    EXPECT_EQ(core_.callCount("library_list_segments") - before, segmentReads) << meetingID.toStdString();
    EXPECT_EQ(core_.callCount("library_list_speaker_suggestions") - suggestions, segmentReads) << meetingID.toStdString();
  }
}

TEST_F(Lookup, AMeetingIsFoundInTheListThenTheSearchResultsThenTheCache) {
  model_->refreshMeetings();
  model_->search().setSearchQuery(QStringLiteral("plan"));
  core_.handlers().library_search = [](const std::string&, int64_t) {
    return std::vector<SearchHitFfi>{{"S", 1, 0, 10, "Ann", "the plan", "the plan"}};
  };
  model_->search().runSearch();
  EXPECT_EQ(model_->meeting(QStringLiteral("A"))->id, QStringLiteral("A"));
  EXPECT_EQ(model_->meeting(QStringLiteral("S"))->id, QStringLiteral("S"));
  EXPECT_EQ(model_->meeting(QStringLiteral("C")), std::nullopt);
  Bookmark mark;
  mark.meetingID = QStringLiteral("C");
  model_->openBookmark(mark);
  EXPECT_EQ(model_->meeting(QStringLiteral("C"))->id, QStringLiteral("C"));
}

TEST_F(Lookup, DeletingTheSelectedMeetingSelectsTheFirstOneLeftAndARefusalChangesNothing) {
  model_->refreshMeetings();
  model_->list().setSelectedMeetingIDs({QStringLiteral("A"), QStringLiteral("B")});
  model_->deleteMeeting(QStringLiteral("A"));
  EXPECT_EQ(model_->list().selectedMeetingID(), QStringLiteral("B"));
  EXPECT_EQ(model_->list().selectedMeetingIDs(), QSet<QString>{QStringLiteral("B")});
  EXPECT_EQ(model_->list().meetings().size(), 1);

  core_.handlers().library_delete_meeting = [](const std::string&) { return CoreResult{"locked", false}; };
  const auto listings = core_.callCount("library_list_meetings");
  model_->deleteMeeting(QStringLiteral("B"));
  EXPECT_EQ(model_->list().selectedMeetingID(), QStringLiteral("B"));
  EXPECT_EQ(core_.callCount("library_list_meetings"), listings);
}

TEST_F(Lookup, ThePlayingSegmentIsTheLastOneStartedAtOrBeforeThePosition) {
  struct Case {
    std::vector<int64_t> starts;
    int64_t ms;
    std::optional<int64_t> segment;
  };
  const Case cases[] = {
      {{0, 5000, 9000}, 0, 1},     {{0, 5000, 9000}, 4999, 1},  {{0, 5000, 9000}, 5000, 2}, {{0, 5000, 9000}, 8999, 2},
      {{0, 5000, 9000}, 9000, 3},  {{0, 5000, 9000}, 600000, 3}, {{1200, 5000}, 1199, std::nullopt},
      {{1200, 5000}, 0, std::nullopt}, {{1200, 5000}, 1200, 1}, {{}, 100, std::nullopt},
  };
  for (const auto& [starts, ms, segment] : cases) {
    core_.handlers().library_list_segments = [starts](const std::string& id) {
      std::vector<SegmentFfi> segments;
      for (std::size_t i = 0; i < starts.size(); ++i) {
        segments.push_back({static_cast<int64_t>(i + 1), id, starts[i], starts[i] + 100, "Ann", "text"});
      }
      return segments;
    };
    model_->selected().refreshSegments(QStringLiteral("A"));
    EXPECT_EQ(model_->selected().segmentID(ms), segment) << ms;
  }
}

TEST_F(Lookup, AListThatMovesTheSelectionMakesARunningLoadStaleAndLoadsTheNewSelectionWhole) {
  test::Gate gate;
  const auto scripted = core_.handlers().library_list_segments;
  core_.handlers().library_list_segments = [&gate, scripted](const std::string& id) {
    if (id == "A") gate.wait();
    return scripted(id);
  };
  core_.addMeeting(doneMeeting("C"));
  model_->selectMeeting(QStringLiteral("A"));
  ASSERT_TRUE(model_->selected().isLoadingSegments());
  core_.handlers().library_delete_meeting(std::string("A"));
  model_->refreshMeetings();

  EXPECT_EQ(model_->list().selectedMeetingID(), QStringLiteral("B"));
  EXPECT_FALSE(model_->selected().isLoadingSegments());
  EXPECT_EQ(model_->selected().selectedMeetingBookmarks().first().quote, QStringLiteral("quote of B"));
  EXPECT_EQ(model_->selected().speakerSuggestions().first().suggestedName, QStringLiteral("Ann of B"));
  EXPECT_EQ(model_->selected().categorySuggestions().first().targetName, QStringLiteral("B-topic"));
  EXPECT_EQ(model_->selected().videoParticipants(), (QStringList{QStringLiteral("Ann of B"), QStringLiteral("Bob")}));

  gate.open();
  settleBackgroundReads();
  EXPECT_EQ(model_->selected().segments().first().text, QStringLiteral("B says hello")) << "A's late load was dropped";
  EXPECT_EQ(model_->selected().selectedMeetingSummary(), QStringLiteral("summary of B"));
}

}  // namespace
}  // namespace minutari::app
