// Adding a bookmark: the core call it makes, the folder it remembers for the next one, what it reloads,
// and its refusal.
#include "tests/app/library/LibraryModelFixture.h"
#include "tests/app/testing/LoggedMessages.h"

#include <tuple>

namespace minutari::app {
namespace {

using test::doneMeeting;
using test::settleBackgroundReads;

// What the core was asked to store, in the order of its arguments.
using StoredBookmark = std::tuple<std::string, int64_t, int64_t, int64_t, int64_t, std::string, std::string, int64_t>;

class AddBookmark : public test::LibraryModelTest {
 protected:
  void SetUp() override {
    test::scriptMeetingDetails(core_);
    core_.addMeeting(doneMeeting("m1"));
    model_->refreshMeetings();
    model_->selectMeeting(QStringLiteral("m1"));
    settleBackgroundReads();
  }

  size_t calls(const char* function) const { return core_.callCount(function); }

  const BookmarkDraft draft_{QStringLiteral("m1"), 1, 3725000, 0, 5, QStringLiteral("Me"), QStringLiteral("Hello")};
};

TEST_F(AddBookmark, RemembersItsFolderAndRefreshesWhatShowsIt) {
  std::vector<StoredBookmark> stored;
  core_.handlers().library_add_bookmark = [&](std::string meetingID, int64_t segmentID, int64_t startMs,
                                              int64_t charStart, int64_t charEnd, std::string speaker,
                                              std::string quote, int64_t folder) {
    stored.emplace_back(meetingID, segmentID, startMs, charStart, charEnd, speaker, quote, folder);
    return CoreResult{"12", true};
  };
  const size_t bookmarkLists = calls("library_list_bookmarks");
  const size_t meetingBookmarkLists = calls("library_list_bookmarks_for_meeting");
  const size_t counts = calls("library_bookmark_folder_counts");
  model_->addBookmark(draft_, 4);
  EXPECT_EQ(model_->catalog().lastBookmarkFolderID(), 4);
  EXPECT_EQ(calls("library_list_bookmarks"), bookmarkLists) << "a meeting filter's list stays";
  EXPECT_EQ(calls("library_list_bookmarks_for_meeting"), meetingBookmarkLists + 1);
  EXPECT_EQ(calls("library_bookmark_folder_counts"), counts + 1);

  model_->list().setFilter(LibraryFilter::allBookmarks());
  model_->addBookmark({QStringLiteral("m1"), 2, 65000, std::nullopt, std::nullopt, QString(), QStringLiteral("step")},
                      std::nullopt);
  EXPECT_EQ(model_->catalog().lastBookmarkFolderID(), std::nullopt);
  EXPECT_EQ(calls("library_list_bookmarks"), bookmarkLists + 1);
  EXPECT_EQ(stored, (std::vector<StoredBookmark>{{"m1", 1, 3725000, 0, 5, "Me", "Hello", 4},
                                                 {"m1", 2, 65000, -1, -1, "", "step", 0}}));
}

TEST_F(AddBookmark, ARefusalIsLoggedAndChangesNothing) {
  model_->catalog().setLastBookmarkFolderID(7);
  core_.handlers().library_add_bookmark = [](auto&&...) { return CoreResult{"no such segment", false}; };
  const size_t counts = calls("library_bookmark_folder_counts");
  const size_t meetingBookmarkLists = calls("library_list_bookmarks_for_meeting");
  minutari::test::LoggedMessages logged;
  model_->addBookmark(draft_, 3);
  EXPECT_TRUE(logged.contains(QStringLiteral("library_add_bookmark refused: no such segment")));
  EXPECT_EQ(model_->catalog().lastBookmarkFolderID(), 7);
  EXPECT_EQ(calls("library_bookmark_folder_counts"), counts);
  EXPECT_EQ(calls("library_list_bookmarks_for_meeting"), meetingBookmarkLists);
}

}  // namespace
}  // namespace minutari::app
