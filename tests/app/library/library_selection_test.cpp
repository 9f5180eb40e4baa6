// Loading the selected meeting: the background load, the single refreshes, the reloads after a speaker
// rename and after names were read from the meeting's video.
#include "app/library/VideoNameReading.h"
#include "app/support/AppEvents.h"
#include "tests/app/library/LibraryModelFixture.h"

#include <atomic>

namespace minutari::app {
namespace {

using test::Gate;
using test::LibraryModelTest;
using test::settleBackgroundReads;
using test::SignalLog;

const QString A = QStringLiteral("A");
const QString B = QStringLiteral("B");

class Selection : public LibraryModelTest {
 protected:
  void SetUp() override { test::scriptMeetingDetails(core_); }

  // Holds the transcript read of `meetingID` at a gate; every other read answers at once.
  void holdSegmentsOf(const std::string& meetingID) {
    auto scripted = core_.handlers().library_list_segments;
    core_.handlers().library_list_segments = [this, meetingID, scripted](const std::string& id) {
      if (id == meetingID) gate_.wait();
      return scripted(id);
    };
  }

  bool loaded() {
    return QTest::qWaitFor([this] { return !model_->selected().isLoadingSegments(); }, 30000);
  }

  Gate gate_;
};

TEST_F(Selection, SelectingEmptiesTheMeetingAtOnceAndTheLoadFillsItInOrderWithTheLoadingFlagLast) {
  model_->selectMeeting(A);
  ASSERT_TRUE(loaded());
  holdSegmentsOf("B");
  SignalLog log(model_->selected(),
                {{"segments", &SelectedMeeting::segmentsChanged},
                 {"selectedMeetingTags", &SelectedMeeting::selectedMeetingTagsChanged},
                 {"selectedMeetingSummary", &SelectedMeeting::selectedMeetingSummaryChanged},
                 {"selectedMeetingSummarySource", &SelectedMeeting::selectedMeetingSummarySourceChanged},
                 {"selectedMeetingActionPoints", &SelectedMeeting::selectedMeetingActionPointsChanged},
                 {"speakerSuggestions", &SelectedMeeting::speakerSuggestionsChanged},
                 {"categorySuggestions", &SelectedMeeting::categorySuggestionsChanged},
                 {"selectedMeetingBookmarks", &SelectedMeeting::selectedMeetingBookmarksChanged},
                 {"videoParticipants", &SelectedMeeting::videoParticipantsChanged},
                 {"isLoadingSegments", &SelectedMeeting::isLoadingSegmentsChanged}});
  model_->search().setTranscriptMatchCount(4);
  model_->search().setPendingScrollSegmentID(9);

  model_->selectMeeting(B);
  EXPECT_EQ(model_->list().selectedMeetingID(), B);
  EXPECT_EQ(model_->list().selectedMeetingIDs(), QSet<QString>{B});
  EXPECT_TRUE(model_->selected().isLoadingSegments());
  EXPECT_TRUE(model_->selected().segments().isEmpty());
  EXPECT_TRUE(model_->selected().selectedMeetingSummary().isEmpty());
  EXPECT_TRUE(model_->selected().videoParticipants().isEmpty());
  EXPECT_EQ(model_->search().transcriptMatchCount(), 0);
  EXPECT_EQ(model_->search().pendingScrollSegmentID(), 9) << "a pending scroll survives the selection";
  const std::vector<std::string> emptied{"segments",           "selectedMeetingTags",         "selectedMeetingSummary",
                            "selectedMeetingSummarySource", "selectedMeetingActionPoints", "selectedMeetingBookmarks",
                            "speakerSuggestions", "videoParticipants",           "categorySuggestions",
                            "isLoadingSegments"};
  EXPECT_EQ(log.names, emptied);

  log.names.clear();
  gate_.open();
  ASSERT_TRUE(loaded());
  const std::vector<std::string> filled{"segments",           "selectedMeetingTags", "selectedMeetingSummary",
                           "selectedMeetingSummarySource", "selectedMeetingActionPoints", "speakerSuggestions",
                           "categorySuggestions", "selectedMeetingBookmarks", "videoParticipants",
                           "isLoadingSegments"};
  EXPECT_EQ(log.names, filled);
  EXPECT_EQ(model_->selected().segments().first().text, QStringLiteral("B says hello"));
  EXPECT_EQ(model_->selected().selectedMeetingTags().first().name, QStringLiteral("B-tag"));
  EXPECT_EQ(model_->selected().selectedMeetingSummary(), QStringLiteral("summary of B"));
  EXPECT_EQ(model_->selected().selectedMeetingSummarySource(), QStringLiteral("local"));
  EXPECT_EQ(model_->selected().selectedMeetingActionPoints().first().text, QStringLiteral("follow up B"));
  EXPECT_EQ(model_->selected().speakerSuggestions().first().suggestedName, QStringLiteral("Ann of B"));
  EXPECT_EQ(model_->selected().categorySuggestions().first().targetName, QStringLiteral("B-topic"));
  EXPECT_EQ(model_->selected().selectedMeetingBookmarks().first().quote, QStringLiteral("quote of B"));
  EXPECT_EQ(model_->selected().videoParticipants(), (QStringList{QStringLiteral("Ann of B"), QStringLiteral("Bob")}));
}

TEST_F(Selection, AnOlderLoadLandingLastIsDropped) {
  holdSegmentsOf("A");
  model_->selectMeeting(A);
  model_->selectMeeting(B);
  ASSERT_TRUE(loaded());
  SignalLog log(model_->selected(), {{"segments", &SelectedMeeting::segmentsChanged},
                                     {"isLoadingSegments", &SelectedMeeting::isLoadingSegmentsChanged}});
  gate_.open();
  settleBackgroundReads();
  EXPECT_TRUE(log.names.empty());
  EXPECT_EQ(model_->selected().segments().first().meetingID, B);
  EXPECT_EQ(model_->selected().loadGeneration(), 2);
}

TEST_F(Selection, SelectingTheSameMeetingAgainDropsTheFirstLoad) {
  std::atomic<int> reads{0};
  auto scripted = core_.handlers().library_list_segments;
  core_.handlers().library_list_segments = [this, &reads, scripted](const std::string& id) {
    if (++reads == 1) {
      gate_.wait();
      return scripted(id);
    }
    // The second selection's read answers with another text, so the test sees which load wrote.
    return std::vector<SegmentFfi>{{2, id, 0, 1000, "", "second read"}};
  };
  model_->selectMeeting(A);
  ASSERT_TRUE(QTest::qWaitFor([&] { return reads == 1; }, 30000));
  model_->selectMeeting(A);
  ASSERT_TRUE(loaded());
  gate_.open();
  settleBackgroundReads();
  ASSERT_EQ(model_->selected().segments().size(), 1);
  EXPECT_EQ(model_->selected().segments().first().text, QStringLiteral("second read"));
}

TEST_F(Selection, AModelDestroyedWhileItsMeetingLoadsIsLeftAlone) {
  holdSegmentsOf("A");
  model_->selectMeeting(A);
  model_.reset();
  gate_.open();
  settleBackgroundReads();
  EXPECT_EQ(core_.callCount("library_meeting_participants"), 1U) << "the load ran to its end";
}

TEST_F(Selection, SingleRefreshesWriteTheirOwnPropertyAndSuggestionsOnlyForTheSelectedMeeting) {
  model_->selectMeeting(A);
  ASSERT_TRUE(loaded());
  core_.handlers().library_list_speaker_suggestions = [](const std::string& id) {
    return std::vector<SpeakerSuggestionFfi>{{2, id, "Speaker 3", "Cy", 0.4F, ""}};
  };
  core_.handlers().library_list_category_suggestions = [](const std::string&) {
    return std::vector<CategorySuggestionFfi>{};
  };
  model_->selected().refreshSpeakerSuggestions(B);
  model_->selected().refreshCategorySuggestions(B);
  EXPECT_EQ(model_->selected().speakerSuggestions().first().suggestedName, QStringLiteral("Ann of A"));
  EXPECT_EQ(model_->selected().categorySuggestions().size(), 1);
  model_->selected().refreshSpeakerSuggestions(A);
  model_->selected().refreshCategorySuggestions(A);
  EXPECT_EQ(model_->selected().speakerSuggestions().first().suggestedName, QStringLiteral("Cy"));
  EXPECT_TRUE(model_->selected().categorySuggestions().isEmpty());

  core_.handlers().library_get_meeting = [](const std::string&) { return std::optional<MeetingFfi>(); };
  model_->selected().refreshSummary(A);
  EXPECT_TRUE(model_->selected().selectedMeetingSummary().isEmpty());
  EXPECT_TRUE(model_->selected().selectedMeetingSummarySource().isEmpty());

  core_.handlers().library_list_speaker_colors = [] {
    return std::vector<SpeakerColorFfi>{{"Ann", "#111111"}, {"Bob", "#222222"}, {"Ann", "#333333"}};
  };
  model_->catalog().refreshSpeakerColors();
  EXPECT_EQ(model_->catalog().speakerColors(),
            (LibraryCatalog::SpeakerColors{{QStringLiteral("Ann"), QStringLiteral("#333333")},
                                           {QStringLiteral("Bob"), QStringLiteral("#222222")}}));
}

TEST_F(Selection, WithNothingSelectedTheMeetingsBookmarksAreEmptiedAndNoSuggestionsAreRead) {
  model_->selectMeeting(A);
  ASSERT_TRUE(loaded());
  ASSERT_EQ(model_->selected().selectedMeetingBookmarks().size(), 1);
  core_.handlers().library_list_meetings = [](int64_t) { return std::vector<MeetingFfi>{}; };
  model_->refreshMeetings();
  ASSERT_FALSE(model_->list().selectedMeetingID());
  const auto suggestionReads = core_.callCount("library_list_speaker_suggestions");
  const auto bookmarkReads = core_.callCount("library_list_bookmarks_for_meeting");

  model_->selected().refreshSelectedMeetingBookmarks();
  model_->selected().reloadSpeakerSuggestionsAndParticipants();
  settleBackgroundReads();
  EXPECT_TRUE(model_->selected().selectedMeetingBookmarks().isEmpty());
  EXPECT_EQ(core_.callCount("library_list_speaker_suggestions"), suggestionReads);
  EXPECT_EQ(core_.callCount("library_list_bookmarks_for_meeting"), bookmarkReads);
}

TEST_F(Selection, SuggestionsReadInTheBackgroundAreDroppedOnceAnotherMeetingIsSelected) {
  model_->selectMeeting(A);
  ASSERT_TRUE(loaded());
  std::atomic<bool> holdNext{true};
  auto scripted = core_.handlers().library_list_speaker_suggestions;
  core_.handlers().library_list_speaker_suggestions = [this, &holdNext, scripted](const std::string& id) {
    if (holdNext.exchange(false)) gate_.wait();
    return scripted(id);
  };
  model_->selected().reloadSpeakerSuggestionsAndParticipants();
  model_->selectMeeting(B);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !holdNext; }, 30000));
  gate_.open();
  ASSERT_TRUE(loaded());
  settleBackgroundReads();
  EXPECT_EQ(model_->selected().speakerSuggestions().first().meetingID, B);
  EXPECT_EQ(model_->selected().videoParticipants().first(), QStringLiteral("Ann of B"));
}

}  // namespace
}  // namespace minutari::app
