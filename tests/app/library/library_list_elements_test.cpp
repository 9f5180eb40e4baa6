// Edits handed an element of a list the model publishes, as the views hand them in: each edit replaces
// that very list on its way and must still act on the element it was given.
#include "tests/app/library/LibraryModelFixture.h"

namespace minutari::app {
namespace {

using test::doneMeeting;
using test::settleBackgroundReads;

class ListElements : public test::LibraryModelTest {
 protected:
  void SetUp() override {
    test::scriptMeetingDetails(core_);
    core_.addMeeting(doneMeeting("m1"));
    core_.addMeeting(doneMeeting("m2"));
    auto& h = core_.handlers();
    h.library_list_folders = [this] { return folders_; };
    h.library_list_bookmark_folders = [this] { return bookmarkFolders_; };
    h.library_delete_folder = [this](int64_t id) {
      std::erase_if(folders_, [id](const FolderFfi& row) { return row.id == id; });
      return CoreResult{"", true};
    };
    h.library_delete_bookmark_folder = [this](int64_t id) {
      std::erase_if(bookmarkFolders_, [id](const BookmarkFolderFfi& row) { return row.id == id; });
      return CoreResult{"", true};
    };
    h.library_list_bookmarks = [](int64_t, int64_t) { return std::vector<BookmarkFfi>{}; };
    model_->catalog().refreshAllFolders();
    model_->catalog().refreshBookmarkFolders();
  }

  void select(const char* id) {
    model_->selectMeeting(QString::fromUtf8(id));
    settleBackgroundReads();
  }

  std::vector<FolderFfi> folders_{{1, "Board", 0}, {2, "Team", 0}};
  std::vector<BookmarkFolderFfi> bookmarkFolders_{{10, "Quotes", 0}};
};

TEST_F(ListElements, DeletingAListedFolderLeavesItsFilter) {
  model_->list().setFilter(LibraryFilter::folder(1));
  model_->deleteFolder(model_->catalog().allFolders().first());
  EXPECT_EQ(model_->list().filter(), LibraryFilter::all());
  EXPECT_EQ(model_->catalog().allFolders().size(), 1);

  model_->list().setFilter(LibraryFilter::bookmarkFolder(10));
  model_->deleteBookmarkFolder(model_->catalog().allBookmarkFolders().first());
  EXPECT_EQ(model_->list().filter(), LibraryFilter::allBookmarks());
  EXPECT_TRUE(model_->catalog().allBookmarkFolders().isEmpty());
}

TEST_F(ListElements, DeletingTheSelectedMeetingByItsOwnIdentifierDropsItFromTheSelection) {
  model_->refreshMeetings();
  select("m1");
  model_->deleteMeeting(*model_->list().selectedMeetingID());
  EXPECT_FALSE(core_.meeting("m1"));
  EXPECT_FALSE(model_->list().selectedMeetingIDs().contains(QStringLiteral("m1")));
  EXPECT_EQ(model_->list().selectedMeetingID(), QStringLiteral("m2"));
}

TEST_F(ListElements, OpeningABookmarkOfTheSelectedMeetingLoadsThatMeetingAgain) {
  select("m1");
  ASSERT_FALSE(model_->selected().selectedMeetingBookmarks().isEmpty());
  model_->openBookmark(model_->selected().selectedMeetingBookmarks().first());
  settleBackgroundReads();
  EXPECT_EQ(model_->list().selectedMeetingID(), QStringLiteral("m1"));
  ASSERT_EQ(model_->selected().segments().size(), 1);
  EXPECT_EQ(model_->selected().segments().first().text, QStringLiteral("m1 says hello"));
}

TEST_F(ListElements, RenamingASearchResultRenamesTheMeetingOpenedFromABookmarkToo) {
  MeetingFfi unlisted = doneMeeting("m9");
  unlisted.status = "processing";
  core_.addMeeting(unlisted);
  Bookmark mark;
  mark.meetingID = QStringLiteral("m9");
  model_->openBookmark(mark);
  core_.handlers().library_search_meetings = [](const std::string&, int64_t) {
    return std::vector<MeetingSearchHitFfi>{{doneMeeting("m9"), true, false, ""}};
  };
  model_->search().setSearchQuery(QStringLiteral("m9"));
  model_->search().runSearch();
  ASSERT_EQ(model_->search().searchGroups().size(), 1);

  model_->renameMeeting(model_->search().searchGroups().first().meeting.id, QStringLiteral("Renamed"));
  EXPECT_EQ(model_->search().searchGroups().first().meeting.title, QStringLiteral("Renamed"));
  ASSERT_TRUE(model_->meeting(QStringLiteral("m9")));
  EXPECT_EQ(model_->meeting(QStringLiteral("m9"))->title, QStringLiteral("Renamed"));
}

TEST_F(ListElements, AcceptingAFolderThatMovesTheMeetingOutOfTheListReadsTheNextMeetingsSuggestions) {
  bool filed = false;
  auto& h = core_.handlers();
  h.library_meetings_in_folder = [&filed](int64_t, int64_t) {
    return filed ? std::vector<MeetingFfi>{doneMeeting("m2")} : std::vector<MeetingFfi>{doneMeeting("m1"), doneMeeting("m2")};
  };
  h.library_list_category_suggestions = [](const std::string& id) {
    return std::vector<CategorySuggestionFfi>{{id == "m1" ? 1 : 2, id, "folder", 2, "Team", 0.5F}};
  };
  h.library_accept_category_suggestion = [&filed](int64_t) {
    filed = true;
    return CoreResult{"", true};
  };
  model_->list().setFilter(LibraryFilter::folder(1));
  model_->refreshMeetings();
  select("m1");
  ASSERT_EQ(model_->selected().categorySuggestions().size(), 1);

  model_->acceptCategorySuggestion(model_->selected().categorySuggestions().first());
  EXPECT_EQ(model_->list().selectedMeetingID(), QStringLiteral("m2"));
  ASSERT_EQ(model_->selected().categorySuggestions().size(), 1);
  EXPECT_EQ(model_->selected().categorySuggestions().first().meetingID, QStringLiteral("m2"));
}

}  // namespace
}  // namespace minutari::app
