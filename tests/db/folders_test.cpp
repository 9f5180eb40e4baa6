#include "tests/support/store_fixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <future>

namespace minutari::test {
namespace {

using db::FolderCount;
using db::FolderRow;
using db::MeetingRow;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

std::vector<std::string> ids(const std::vector<MeetingRow>& rows) {
  std::vector<std::string> result;
  for (const auto& row : rows) result.push_back(row.id);
  return result;
}

class Folders : public StoreFixture {
 protected:
  // root > child > grandchild, and a sibling of root.
  void make_tree() {
    root_ = ok(db_.create_folder("Root", std::nullopt));
    child_ = ok(db_.create_folder("Child", root_));
    grandchild_ = ok(db_.create_folder("Grandchild", child_));
    sibling_ = ok(db_.create_folder("Sibling", std::nullopt));
  }
  std::optional<int64_t> parent_of(int64_t id) {
    auto folders = ok(db_.list_folders());
    auto found = std::ranges::find(folders, id, &FolderRow::id);
    if (found == folders.end()) throw std::runtime_error("no folder " + std::to_string(id));
    return found->parent_id;
  }

  int64_t root_ = 0, child_ = 0, grandchild_ = 0, sibling_ = 0;
};

TEST_F(Folders, CreateTrimsAndListsTopLevelFirstThenByParentIdAndName) {
  const auto b = ok(db_.create_folder("  b  ", std::nullopt));
  const auto a = ok(db_.create_folder("a", std::nullopt));
  const auto upper = ok(db_.create_folder("Z", std::nullopt));
  const auto inner_y = ok(db_.create_folder("y", b));
  const auto inner_x = ok(db_.create_folder("x", a));
  EXPECT_THAT(ok(db_.list_folders()),
              ElementsAre(FolderRow{upper, "Z", {}}, FolderRow{a, "a", {}}, FolderRow{b, "b", {}},
                          FolderRow{inner_y, "y", b}, FolderRow{inner_x, "x", a}));
}

TEST_F(Folders, BlankNamesAreRefusedOnCreateButStoredOnRename) {
  const auto before = ok(db_.list_folders());
  EXPECT_EQ(error_text(db_.create_folder(" \t\u3000", std::nullopt)), "empty folder name");
  EXPECT_EQ(error_text(db_.create_folder("", std::nullopt)), "empty folder name");
  EXPECT_EQ(ok(db_.list_folders()), before);

  const auto id = ok(db_.create_folder("Work", std::nullopt));
  ok(db_.rename_folder(id, "  Projects "));
  EXPECT_THAT(ok(db_.list_folders()), ElementsAre(FolderRow{id, "Projects", {}}));
  ok(db_.rename_folder(id, "   "));
  EXPECT_THAT(ok(db_.list_folders()), ElementsAre(FolderRow{id, "", {}}));
  ok(db_.rename_folder(999, "nobody"));
}

TEST_F(Folders, MovesThatWouldMakeACycleAreRefusedAndChangeNothing) {
  make_tree();
  const auto before = ok(db_.list_folders());
  EXPECT_EQ(error_text(db_.move_folder(root_, root_)), "cannot move a folder into itself");
  EXPECT_EQ(error_text(db_.move_folder(root_, grandchild_)), "cannot move a folder into its own descendant");
  EXPECT_EQ(error_text(db_.move_folder(root_, child_)), "cannot move a folder into its own descendant");
  EXPECT_EQ(ok(db_.list_folders()), before);

  ok(db_.move_folder(root_, sibling_));
  EXPECT_EQ(parent_of(root_), sibling_);
  ok(db_.move_folder(grandchild_, std::nullopt));
  EXPECT_EQ(parent_of(grandchild_), std::nullopt);
  ok(db_.move_folder(4242, std::nullopt));
  EXPECT_EQ(error_text(db_.move_folder(child_, 4242)), "move folder: FOREIGN KEY constraint failed");
  EXPECT_EQ(parent_of(child_), root_);
}

TEST_F(Folders, ConcurrentCrossingMovesNeverCloseACycle) {
  // Each of the two moves is allowed alone; together they would make A and B each other's parent.
  for (int round = 0; round < 50; ++round) {
    const auto a = ok(db_.create_folder("A", std::nullopt));
    const auto b = ok(db_.create_folder("B", std::nullopt));
    auto a_under_b = std::async(std::launch::async, [&] { return db_.move_folder(a, b); });
    auto b_under_a = std::async(std::launch::async, [&] { return db_.move_folder(b, a); });
    const bool first = a_under_b.get().has_value();
    const bool second = b_under_a.get().has_value();
    ASSERT_NE(first, second) << "round " << round;
    EXPECT_TRUE(parent_of(a) == std::nullopt || parent_of(b) == std::nullopt);
  }
}

TEST_F(Folders, ADamagedParentChainEndsEveryRecursiveQuery) {
  make_tree();
  add_meeting("in-child", 10, "done", child_);
  add_meeting("in-grandchild", 20, "done", grandchild_);
  // A cycle the store itself never writes: root's parent is its own grandchild.
  ok(raw().execute("UPDATE folders SET parent_id = ?1 WHERE id = ?2", grandchild_, root_));

  EXPECT_THAT(ids(ok(db_.meetings_in_folder(root_, 200))), ElementsAre("in-grandchild", "in-child"));
  EXPECT_EQ(error_text(db_.move_folder(sibling_, child_)), "<success>");
  EXPECT_EQ(error_text(db_.move_folder(child_, root_)), "cannot move a folder into its own descendant");
  EXPECT_THAT(ok(db_.folder_counts()), UnorderedElementsAre(FolderCount{child_, 1}, FolderCount{grandchild_, 1}));
  EXPECT_EQ(ok(db_.list_folders()).size(), 4u);
}

TEST_F(Folders, DeletingAFolderTakesItsSubtreeAndUnfilesItsMeetings) {
  make_tree();
  add_meeting("r", 1, "done", root_);
  add_meeting("c", 2, "done", child_);
  add_meeting("g", 3, "failed", grandchild_);
  add_meeting("s", 4, "done", sibling_);
  ok(db_.delete_folder(root_));
  EXPECT_THAT(ok(db_.list_folders()), ElementsAre(FolderRow{sibling_, "Sibling", {}}));
  EXPECT_THAT(ids(ok(db_.meetings_in_folder(std::nullopt, 200))), ElementsAre("g", "c", "r"));
  ok(db_.delete_folder(root_));
}

TEST_F(Folders, MeetingsInFolderIncludeSubfoldersNewestFirstUpToTheLimit) {
  make_tree();
  add_meeting("root-old", 100, "done", root_);
  add_meeting("grand-new", 300, "failed", grandchild_);
  add_meeting("child-mid", 200, "recording", child_);
  add_meeting("sibling", 400, "done", sibling_);
  add_meeting("unfiled", 50);
  EXPECT_THAT(ids(ok(db_.meetings_in_folder(root_, 200))), ElementsAre("grand-new", "child-mid", "root-old"));
  EXPECT_THAT(ids(ok(db_.meetings_in_folder(root_, 2))), ElementsAre("grand-new", "child-mid"));
  EXPECT_THAT(ids(ok(db_.meetings_in_folder(child_, 200))), ElementsAre("grand-new", "child-mid"));
  EXPECT_THAT(ids(ok(db_.meetings_in_folder(std::nullopt, 200))), ElementsAre("unfiled"));
  EXPECT_THAT(ok(db_.meetings_in_folder(9999, 200)), IsEmpty());
}

TEST_F(Folders, CountsAreDirectAndOnlyOfDoneMeetings) {
  make_tree();
  add_meeting("r1", 1, "done", root_);
  add_meeting("c1", 2, "done", child_);
  add_meeting("c2", 3, "done", child_);
  add_meeting("c-failed", 4, "failed", child_);
  add_meeting("u1", 5);
  add_meeting("u-failed", 6, "failed");
  EXPECT_THAT(ok(db_.folder_counts()), UnorderedElementsAre(FolderCount{root_, 1}, FolderCount{child_, 2},
                                                            FolderCount{std::nullopt, 1}));
}

TEST_F(Folders, MeetingMovesRenamesAndForeignKeys) {
  const auto folder = ok(db_.create_folder("F", std::nullopt));
  add_meeting("m", 1);
  ok(db_.move_meeting_to_folder("m", folder));
  EXPECT_THAT(ids(ok(db_.meetings_in_folder(folder, 200))), ElementsAre("m"));
  ok(db_.move_meeting_to_folder("m", std::nullopt));
  EXPECT_THAT(ids(ok(db_.meetings_in_folder(std::nullopt, 200))), ElementsAre("m"));
  EXPECT_EQ(error_text(db_.move_meeting_to_folder("m", 777)), "move meeting to folder: FOREIGN KEY constraint failed");
  EXPECT_EQ(error_text(db_.create_folder("orphan", 777)), "create folder: FOREIGN KEY constraint failed");
  ok(db_.move_meeting_to_folder("nobody", folder));

  ok(db_.rename_meeting("m", "  spaced  "));
  EXPECT_EQ(ok(db_.get_meeting("m"))->title, "  spaced  ");
  ok(db_.rename_meeting("m", ""));
  EXPECT_EQ(ok(db_.get_meeting("m"))->title, "");
}

TEST_F(Folders, DeleteMeetingGivesTheRowItRemoved) {
  add_meeting("m", 1, "done");
  const auto tag = ok(db_.upsert_tag("t"));
  ok(db_.add_tag_to_meeting("m", tag));
  const auto before = ok(db_.get_meeting("m"));
  EXPECT_EQ(ok(db_.delete_meeting("m")), before);
  EXPECT_EQ(ok(db_.get_meeting("m")), std::nullopt);
  EXPECT_THAT(ok(db_.list_tags_for_meeting("m")), IsEmpty());
  EXPECT_EQ(ok(db_.delete_meeting("m")), std::nullopt);
}

TEST_F(Folders, DeleteFailedMeetingsRemovesOnlyFailedOnesNewestFirst) {
  EXPECT_THAT(ok(db_.delete_failed_meetings()), IsEmpty());
  add_meeting("f1", 100, "failed");
  add_meeting("f3", 300, "failed");
  add_meeting("f2", 200, "failed");
  add_meeting("d", 150, "done");
  EXPECT_THAT(ids(ok(db_.delete_failed_meetings())), ElementsAre("f3", "f2", "f1"));
  EXPECT_THAT(ok(db_.list_meetings_by_status("failed")), IsEmpty());
  EXPECT_THAT(ids(ok(db_.list_meetings_by_status("done"))), ElementsAre("d"));
}

TEST_F(Folders, DeleteFailedMeetingsStopsAtTheFirstFailure) {
  add_meeting("f1", 100, "failed");
  add_meeting("f2", 200, "failed");
  add_meeting("f3", 300, "failed");
  ok(raw().execute_batch(
      "CREATE TRIGGER refuse_f2 BEFORE DELETE ON meetings WHEN old.id = 'f2' BEGIN SELECT RAISE(ABORT, 'injected'); "
      "END"));
  EXPECT_EQ(error_text(db_.delete_failed_meetings()), "delete failed row: injected");
  EXPECT_THAT(ids(ok(db_.list_meetings_by_status("failed"))), ElementsAre("f2", "f1"));
}

TEST_F(Folders, DeleteMeetingFailureCarriesItsContext) {
  add_meeting("m", 1);
  ok(raw().execute_batch("CREATE TRIGGER refuse BEFORE DELETE ON meetings BEGIN SELECT RAISE(ABORT, 'kept'); END"));
  EXPECT_EQ(error_text(db_.delete_meeting("m")), "delete meeting row: kept");
  EXPECT_TRUE(ok(db_.get_meeting("m")));
}

}  // namespace
}  // namespace minutari::test
