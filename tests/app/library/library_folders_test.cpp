// The sidebar's lists, counts and folder edits, and the meeting list of each filter.
#include "app/library/LibraryCounts.h"
#include "tests/app/library/LibraryModelFixture.h"
#include "tests/app/testing/LoggedMessages.h"

namespace minutari::app {
namespace {

using Counts = LibraryCatalog::Counts;

Folder folder(int64_t id, std::optional<int64_t> parentID) { return {.id = id, .name = {}, .parentID = parentID}; }

TEST(FolderCounts, EachFolderCountsItsSubfoldersOnce) {
  const struct {
    const char* name;
    Counts direct;
    QList<Folder> folders;
    Counts rolled;
  } cases[] = {
      {"A contains B contains C", {{1, 2}, {2, 0}, {3, 3}}, {folder(1, {}), folder(2, 1), folder(3, 2)},
       {{1, 5}, {2, 3}, {3, 3}}},
      {"an empty folder passes nothing up", {{2, 0}}, {folder(1, {}), folder(2, 1)}, {{2, 0}}},
      {"a folder with meetings only below it", {{3, 4}}, {folder(1, {}), folder(2, 1), folder(3, 2)},
       {{1, 4}, {2, 4}, {3, 4}}},
      {"an unlisted parent receives the count and stops", {{2, 6}}, {folder(2, 9)}, {{2, 6}, {9, 6}}},
      {"links in a circle end", {{1, 1}, {2, 10}}, {folder(1, 2), folder(2, 1)}, {{1, 11}, {2, 11}}},
  };
  for (const auto& c : cases) EXPECT_EQ(rolledUpCounts(c.direct, c.folders), c.rolled) << c.name;
}

class Folders : public test::LibraryModelTest {
 protected:
  void SetUp() override {
    auto& h = core_.handlers();
    h.library_list_folders = [] { return std::vector<FolderFfi>{{1, "A", 0}, {2, "B", 1}, {3, "C", 2}}; };
    h.library_folder_counts = [] {
      return std::vector<FolderCountFfi>{{1, 2}, {0, 4}, {2, 0}, {3, 3}};
    };
    h.library_tag_counts = [] { return std::vector<TagCountFfi>{{7, 1}, {8, 2}, {7, 5}}; };
    h.library_list_speakers = [] { return std::vector<SpeakerCountFfi>{{"Ann", 3}, {"Speaker 1", 1}}; };
    h.library_list_bookmark_folders = [this] { return bookmarkFolders_; };
    h.library_bookmark_folder_counts = [] { return std::vector<FolderCountFfi>{{10, 1}, {11, 4}, {0, 2}}; };
    h.library_list_speaker_colors = [] { return std::vector<SpeakerColorFfi>{{"Ann", "#3B82F6"}}; };
    h.library_list_bookmarks = [](int64_t, int64_t) { return std::vector<BookmarkFfi>{}; };
    for (const char* id : {"m1", "m2", "m3"}) {
      MeetingFfi row;
      row.id = id;
      row.status = "done";
      row.started_at = id[1];
      core_.addMeeting(row);
    }
  }

  std::vector<BookmarkFolderFfi> bookmarkFolders_{{10, "P", 0}, {11, "Q", 10}};
};

TEST_F(Folders, CountsRollMeetingFoldersUpButNotBookmarkFolders) {
  model_->catalog().refreshCounts();
  EXPECT_EQ(model_->catalog().folderCounts(), (Counts{{1, 2}, {2, 0}, {3, 3}}))
      << "without the folder tree, no roll-up";
  model_->catalog().refreshAllFolders();
  model_->catalog().refreshCounts();
  EXPECT_EQ(model_->catalog().folderCounts(), (Counts{{1, 5}, {2, 3}, {3, 3}}));
  EXPECT_EQ(model_->catalog().unfiledCount(), 4);
  EXPECT_EQ(model_->catalog().allCount(), 9);
  EXPECT_EQ(model_->catalog().tagCounts(), (Counts{{7, 5}, {8, 2}}));
  EXPECT_EQ(model_->catalog().speakers(),
            (QList<SpeakerCount>{{QStringLiteral("Ann"), 3}, {QStringLiteral("Speaker 1"), 1}}));
  EXPECT_EQ(model_->catalog().bookmarkFolderCounts(), (Counts{{10, 1}, {11, 4}}));
  EXPECT_EQ(model_->catalog().unfiledBookmarksCount(), 2);
  EXPECT_EQ(model_->catalog().allBookmarksCount(), 7);
  EXPECT_EQ(model_->catalog().speakerColors().value(QStringLiteral("Ann")), QStringLiteral("#3B82F6"));

  core_.handlers().library_folder_counts = [] { return std::vector<FolderCountFfi>{{1, 1}}; };
  model_->catalog().refreshCounts();
  EXPECT_EQ(model_->catalog().unfiledCount(), 0) << "no unfiled row";
}

TEST_F(Folders, RenamesAreTrimmedAndBlankNamesOrMovesOntoItselfMakeNoCall) {
  std::vector<std::string> names;
  core_.handlers().library_rename_folder = [&](int64_t, const std::string& name) {
    names.push_back(name);
    return CoreResult{"", true};
  };
  core_.handlers().library_rename_bookmark_folder = core_.handlers().library_rename_folder;
  std::vector<int64_t> parents;
  core_.handlers().library_move_folder = [&](int64_t, int64_t parent) {
    parents.push_back(parent);
    return CoreResult{"", true};
  };
  const Folder a = folder(1, {});
  EXPECT_FALSE(model_->catalog().renameFolder(a, QStringLiteral("   ")).ok);
  EXPECT_FALSE(model_->catalog().renameBookmarkFolder({.id = 10}, QStringLiteral("\t ")).ok);
  model_->moveFolder(a, 1);
  EXPECT_TRUE(names.empty());
  EXPECT_TRUE(parents.empty());
  EXPECT_EQ(core_.callCount("library_list_folders"), 0U);

  EXPECT_TRUE(model_->catalog().renameFolder(a, QStringLiteral(" Work\t")).ok);
  EXPECT_TRUE(model_->catalog().renameBookmarkFolder({.id = 10}, QStringLiteral(" Quotes ")).ok);
  model_->moveFolder(folder(3, 2), std::nullopt);
  model_->moveFolder(folder(3, {}), 2);
  EXPECT_EQ(names, (std::vector<std::string>{"Work", "Quotes"}));
  EXPECT_EQ(parents, (std::vector<int64_t>{0, 2}));
  EXPECT_EQ(model_->catalog().allFolders().size(), 3);
  EXPECT_EQ(model_->catalog().allBookmarkFolders().size(), 2);
  EXPECT_EQ(model_->list().meetings().size(), 3) << "a move refreshes the meeting list";
}

TEST_F(Folders, RefusedEditsAreLoggedWithTheCoresMessageAndChangeNothing) {
  auto& h = core_.handlers();
  h.library_create_folder = [](const std::string&, int64_t) { return CoreResult{"name taken", false}; };
  h.library_create_bookmark_folder = h.library_create_folder;
  h.library_rename_folder = [](int64_t, const std::string&) { return CoreResult{"no such folder", false}; };
  h.library_rename_bookmark_folder = h.library_rename_folder;
  h.library_move_folder = [](int64_t, int64_t) {
    return CoreResult{"cannot move a folder into its own descendant", false};
  };
  h.transcribe_meeting = [](const std::string&) { return CoreResult{"already queued", false}; };
  h.library_delete_folder = [](int64_t) { return CoreResult{"locked", false}; };
  h.library_delete_bookmark_folder = h.library_delete_folder;
  h.library_delete_failed_meetings = [] { return CoreResult{"db unavailable", false}; };

  minutari::test::LoggedMessages logged;
  // Each refusal hands its reason to the dialog the edit came from.
  EXPECT_EQ(model_->catalog().createFolder(QStringLiteral("A"), std::nullopt).message, QStringLiteral("name taken"));
  EXPECT_EQ(model_->catalog().createBookmarkFolder(QStringLiteral("P"), 10).message, QStringLiteral("name taken"));
  EXPECT_EQ(model_->catalog().renameFolder(folder(1, {}), QStringLiteral("B")).message, QStringLiteral("no such folder"));
  EXPECT_FALSE(model_->catalog().renameBookmarkFolder({.id = 10}, QStringLiteral("B")).ok);
  model_->moveFolder(folder(1, {}), 3);
  model_->list().retranscribe(QStringLiteral("m1"));
  model_->list().setFilter(LibraryFilter::folder(1));
  model_->deleteFolder(folder(1, {}));
  model_->deleteBookmarkFolder({.id = 10});
  model_->deleteFailedMeetings();
  EXPECT_EQ(logged.texts(),
            (QStringList{QStringLiteral("library_create_folder refused: name taken"),
                         QStringLiteral("library_create_bookmark_folder refused: name taken"),
                         QStringLiteral("library_rename_folder refused: no such folder"),
                         QStringLiteral("library_rename_bookmark_folder refused: no such folder"),
                         QStringLiteral("library_move_folder refused: cannot move a folder into its own descendant"),
                         QStringLiteral("retranscribe(m1) refused: already queued"),
                         QStringLiteral("library_delete_folder refused: locked"),
                         QStringLiteral("library_delete_bookmark_folder refused: locked"),
                         QStringLiteral("library_delete_failed_meetings refused: db unavailable")}));
  EXPECT_EQ(model_->list().filter(), LibraryFilter::folder(1));
  for (const char* refresh : {"library_list_folders", "library_list_bookmark_folders", "library_folder_counts",
                              "library_list_meetings", "library_meetings_in_folder"}) {
    EXPECT_EQ(core_.callCount(refresh), 0U) << refresh;
  }
}

TEST_F(Folders, SuccessfulEditsRefreshTheirListsAndDeletingTheFilteredFolderResetsTheFilter) {
  auto& h = core_.handlers();
  h.library_create_folder = [](const std::string& name, int64_t parent) {
    return CoreResult{name == "D" && parent == 3 ? "4" : "", true};
  };
  h.library_create_bookmark_folder = [](const std::string&, int64_t parent) {
    return CoreResult{"12", parent == 0};
  };
  h.library_delete_folder = [](int64_t) { return CoreResult{"", true}; };
  h.library_delete_bookmark_folder = h.library_delete_folder;
  h.library_delete_failed_meetings = [] { return CoreResult{"3", true}; };
  h.library_meetings_in_folder = [](int64_t, int64_t) { return std::vector<MeetingFfi>{}; };
  EXPECT_TRUE(model_->catalog().createFolder(QStringLiteral("D"), 3).ok);
  EXPECT_EQ(model_->catalog().allFolders().size(), 3);
  EXPECT_TRUE(model_->catalog().createBookmarkFolder(QStringLiteral("R"), std::nullopt).ok);
  EXPECT_EQ(model_->catalog().allBookmarkFolders().size(), 2);
  EXPECT_EQ(model_->catalog().allBookmarksCount(), 7);

  model_->list().setFilter(LibraryFilter::folder(2));
  model_->deleteFolder(folder(1, {}));
  EXPECT_EQ(model_->list().filter(), LibraryFilter::folder(2)) << "a subfolder's filter is left alone";
  model_->deleteFolder(folder(2, 1));
  EXPECT_EQ(model_->list().filter(), LibraryFilter::all());
  EXPECT_EQ(model_->list().meetings().size(), 3);

  model_->list().setFilter(LibraryFilter::bookmarkFolder(11));
  model_->deleteBookmarkFolder({.id = 10});
  EXPECT_EQ(model_->list().filter(), LibraryFilter::bookmarkFolder(11));
  model_->deleteBookmarkFolder({.id = 11});
  EXPECT_EQ(model_->list().filter(), LibraryFilter::allBookmarks());
  EXPECT_EQ(core_.callCount("library_list_bookmarks"), 2U) << "the bookmark list follows each delete";

  model_->list().setFilter(LibraryFilter::all());
  minutari::test::LoggedMessages logged;
  const auto listsBefore = core_.callCount("library_list_meetings");
  model_->deleteFailedMeetings();
  EXPECT_EQ(logged.texts(), QStringList{QStringLiteral("cleared 3 failed meetings")});
  EXPECT_EQ(core_.callCount("library_list_meetings"), listsBefore + 1);
}

// The core deletes a folder with everything below it.
template <class Row>
void eraseSubtree(std::vector<Row>& rows, int64_t id) {
  std::vector<int64_t> gone{id};
  for (std::size_t next = 0; next < gone.size(); ++next) {
    for (const Row& row : rows) {
      if (row.parent_id == gone[next]) gone.push_back(row.id);
    }
  }
  std::erase_if(rows, [&](const Row& row) { return std::ranges::find(gone, row.id) != gone.end(); });
}

TEST_F(Folders, DeletingAFolderResetsAFilterOnASubfolderThatWentWithIt) {
  std::vector<FolderFfi> folders{{1, "A", 0}, {2, "B", 1}, {3, "C", 2}, {4, "D", 0}, {5, "E", 4}};
  auto& h = core_.handlers();
  h.library_list_folders = [&] { return folders; };
  h.library_delete_folder = [&](int64_t id) {
    eraseSubtree(folders, id);
    return CoreResult{"", true};
  };
  h.library_delete_bookmark_folder = [this](int64_t id) {
    eraseSubtree(bookmarkFolders_, id);
    return CoreResult{"", true};
  };
  h.library_meetings_in_folder = [](int64_t, int64_t) { return std::vector<MeetingFfi>{}; };

  model_->list().setFilter(LibraryFilter::folder(4));
  model_->deleteFolder(folder(5, 4));
  EXPECT_EQ(model_->list().filter(), LibraryFilter::folder(4)) << "the parent of a deleted folder stays shown";
  model_->list().setFilter(LibraryFilter::folder(3));
  model_->deleteFolder(folder(1, {}));
  EXPECT_EQ(model_->list().filter(), LibraryFilter::all());

  model_->list().setFilter(LibraryFilter::bookmarkFolder(11));
  model_->deleteBookmarkFolder({.id = 10});
  EXPECT_EQ(model_->list().filter(), LibraryFilter::allBookmarks());
}

TEST_F(Folders, TheLastBookmarkFolderIsForgottenOnceItIsNoLongerListed) {
  core_.handlers().library_delete_bookmark_folder = [this](int64_t id) {
    std::erase_if(bookmarkFolders_, [id](const BookmarkFolderFfi& row) { return row.id == id; });
    return CoreResult{"", true};
  };
  model_->catalog().refreshBookmarkFolders();
  model_->catalog().setLastBookmarkFolderID(11);
  model_->deleteBookmarkFolder({.id = 10, .name = {}, .parentID = {}});
  EXPECT_EQ(model_->catalog().lastBookmarkFolderID(), 11);
  model_->deleteBookmarkFolder({.id = 11, .name = {}, .parentID = 10});
  EXPECT_FALSE(model_->catalog().lastBookmarkFolderID());
}

TEST_F(Folders, EachFilterListsItsMeetingsWithTheLimitAndOnlyFinishedOnesUnlessAllAreShown) {
  auto& h = core_.handlers();
  std::vector<std::string> asked;
  const auto answer = [&](std::string call) {
    asked.push_back(std::move(call));
    MeetingFfi done;
    done.id = "m1";
    done.status = "done";
    MeetingFfi failed;
    failed.id = "m9";
    failed.status = "failed";
    return std::vector<MeetingFfi>{done, failed};
  };
  h.library_list_meetings = [&](int64_t limit) { return answer("all " + std::to_string(limit)); };
  h.library_meetings_in_folder = [&](int64_t folder, int64_t limit) {
    return answer("folder " + std::to_string(folder) + " " + std::to_string(limit));
  };
  h.library_meetings_with_tag = [&](int64_t tag, int64_t limit) {
    return answer("tag " + std::to_string(tag) + " " + std::to_string(limit));
  };
  h.library_meetings_with_speaker = [&](const std::string& speaker, int64_t limit) {
    return answer("speaker " + speaker + " " + std::to_string(limit));
  };
  for (const auto& filter : {LibraryFilter::all(), LibraryFilter::folder(3), LibraryFilter::tag(3),
                             LibraryFilter::speaker(QStringLiteral("Speaker 2")), LibraryFilter::unfiled()}) {
    model_->list().setFilter(filter);
    model_->refreshMeetings();
    ASSERT_EQ(model_->list().meetings().size(), 1);
    EXPECT_EQ(model_->list().meetings().first().id, QStringLiteral("m1"));
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"all 200", "folder 3 200", "tag 3 200", "speaker Speaker 2 200",
                                             "folder 0 200"}));
  model_->list().setShowAllStatuses(true);
  model_->refreshMeetings();
  EXPECT_EQ(model_->list().meetings().size(), 2);

  model_->list().setFilter(LibraryFilter::allBookmarks());
  model_->refreshMeetings();
  EXPECT_EQ(model_->list().meetings().size(), 2) << "a bookmark filter leaves the meeting list as it was";
  EXPECT_EQ(asked.size(), 6U);
}

TEST_F(Folders, ARefreshKeepsTheListedPartOfTheSelectionAndSelectsTheFirstMeetingWhenTheSelectedOneLeft) {
  model_->refreshMeetings();
  EXPECT_EQ(model_->list().selectedMeetingID(), QStringLiteral("m3")) << "newest first";
  model_->list().setSelectedMeetingIDs({QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("gone")});
  model_->refreshMeetings();
  EXPECT_EQ(model_->list().selectedMeetingIDs(), (QSet<QString>{QStringLiteral("m1"), QStringLiteral("m2")}));

  model_->list().setSelectedMeetingIDs({QStringLiteral("gone")});
  model_->refreshMeetings();
  EXPECT_EQ(model_->list().selectedMeetingIDs(), QSet<QString>{QStringLiteral("m3")});

  core_.handlers().library_list_meetings = [](int64_t) { return std::vector<MeetingFfi>{}; };
  model_->refreshMeetings();
  EXPECT_FALSE(model_->list().selectedMeetingID());
  EXPECT_TRUE(model_->list().selectedMeetingIDs().isEmpty());
}

}  // namespace
}  // namespace minutari::app
