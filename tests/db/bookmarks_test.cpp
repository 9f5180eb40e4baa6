#include "tests/support/store_fixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

namespace minutari::test {
namespace {

using db::BookmarkFilter;
using db::BookmarkFolderRow;
using db::BookmarkRow;
using db::BookmarkSort;
using db::FolderCount;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

class Bookmarks : public StoreFixture {
 protected:
  int64_t mark(std::string_view meeting, int64_t start_ms, std::string_view quote,
               std::optional<std::string_view> speaker = std::nullopt, std::optional<int64_t> folder = std::nullopt) {
    return ok(db_.insert_bookmark(meeting, std::nullopt, start_ms, std::nullopt, std::nullopt, speaker, quote, folder));
  }
  void set_created_at(int64_t id, int64_t created_at) {
    ok(raw().execute("UPDATE bookmarks SET created_at = ?2 WHERE id = ?1", id, created_at));
  }
  std::vector<int64_t> listed(BookmarkFilter filter, BookmarkSort sort = BookmarkSort::newest) {
    std::vector<int64_t> result;
    for (const auto& row : ok(db_.list_bookmarks(filter, sort))) result.push_back(row.id);
    return result;
  }
};

TEST_F(Bookmarks, InsertStoresTheTrimmedQuoteAndTheRestAsGiven) {
  add_meeting("m", 1);
  ok(db_.rename_meeting("m", "Weekly"));
  ok(raw().execute("INSERT INTO segments (id, meeting_id, start_ms, end_ms, speaker, text) "
                   "VALUES (7, 'm', 0, 5000, 'Speaker 1', 'we ship on friday')"));
  const auto folder = ok(db_.create_bookmark_folder("Decisions", std::nullopt));
  const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  const auto id = ok(db_.insert_bookmark("m", 7, 1200, 3, 17, " Speaker 1 ", "\u2003 we ship on friday \n", folder));
  const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();

  const auto rows = ok(db_.list_bookmarks_for_meeting("m"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_GE(rows[0].created_at, before);
  EXPECT_LE(rows[0].created_at, after);
  EXPECT_EQ(rows[0], (BookmarkRow{id, "m", 7, 1200, 3, 17, " Speaker 1 ", "we ship on friday", std::nullopt, folder,
                                  rows[0].created_at, "Weekly"}));

  // Re-transcription deletes the segment; the bookmark stays without it.
  ok(raw().execute("DELETE FROM segments WHERE id = 7"));
  EXPECT_EQ(ok(db_.list_bookmarks_for_meeting("m"))[0].segment_id, std::nullopt);
}

TEST_F(Bookmarks, BadInputIsRefusedPlainlyOrUnderTheMethodsContext) {
  add_meeting("m", 1);
  EXPECT_EQ(error_text(db_.insert_bookmark("m", std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt, " \t",
                                           std::nullopt)),
            "empty bookmark quote");
  EXPECT_EQ(error_text(db_.create_bookmark_folder("  ", std::nullopt)), "empty bookmark folder name");
  EXPECT_EQ(ok(db_.total_bookmark_count()), 0);
  EXPECT_THAT(ok(db_.list_bookmark_folders()), IsEmpty());

  const std::string fk = "FOREIGN KEY constraint failed";
  auto insert = [&](std::string_view meeting, std::optional<int64_t> segment, std::optional<int64_t> folder) {
    return error_text(db_.insert_bookmark(meeting, segment, 0, std::nullopt, std::nullopt, std::nullopt, "q", folder));
  };
  EXPECT_EQ(insert("nobody", std::nullopt, std::nullopt), "insert bookmark: " + fk);
  EXPECT_EQ(insert("m", 404, std::nullopt), "insert bookmark: " + fk);
  EXPECT_EQ(insert("m", std::nullopt, 404), "insert bookmark: " + fk);
  const auto id = mark("m", 0, "q");
  EXPECT_EQ(error_text(db_.move_bookmark(id, 404)), "move bookmark: " + fk);
  EXPECT_EQ(error_text(db_.create_bookmark_folder("x", 404)), "create bookmark folder: " + fk);
  const auto folder = ok(db_.create_bookmark_folder("x", std::nullopt));
  EXPECT_EQ(error_text(db_.move_bookmark_folder(folder, 404)), "move bookmark folder: " + fk);
}

TEST_F(Bookmarks, SortOrders) {
  add_meeting("older", 100);
  add_meeting("newer", 200);
  const auto a = mark("older", 500, "beta", "alice");
  const auto b = mark("newer", 900, "Alpha", "Alice");
  const auto c = mark("newer", 100, "alpha", std::nullopt);
  const auto d = mark("older", 50, "Gamma", "bob");
  set_created_at(a, 1000);
  set_created_at(b, 3000);
  set_created_at(c, 2000);
  set_created_at(d, 3000);

  EXPECT_THAT(listed(BookmarkFilter::all(), BookmarkSort::newest), ElementsAre(d, b, c, a));
  EXPECT_THAT(listed(BookmarkFilter::all(), BookmarkSort::by_meeting), ElementsAre(c, b, d, a));
  EXPECT_THAT(listed(BookmarkFilter::all(), BookmarkSort::by_speaker), ElementsAre(c, b, a, d));
  EXPECT_THAT(listed(BookmarkFilter::all(), BookmarkSort::by_quote), ElementsAre(b, c, a, d));
}

TEST_F(Bookmarks, FiltersAndCountsAreDirect) {
  add_meeting("m", 1);
  const auto top = ok(db_.create_bookmark_folder("Top", std::nullopt));
  const auto sub = ok(db_.create_bookmark_folder("Sub", top));
  const auto in_top = mark("m", 1, "one", std::nullopt, top);
  const auto in_sub = mark("m", 2, "two", std::nullopt, sub);
  const auto loose = mark("m", 3, "three");

  EXPECT_THAT(listed(BookmarkFilter::folder(top)), ElementsAre(in_top));
  EXPECT_THAT(listed(BookmarkFilter::folder(sub)), ElementsAre(in_sub));
  EXPECT_THAT(listed(BookmarkFilter::unfiled()), ElementsAre(loose));
  EXPECT_THAT(listed(BookmarkFilter::folder(404)), IsEmpty());
  EXPECT_EQ(ok(db_.total_bookmark_count()), 3);
  EXPECT_EQ(ok(db_.unfiled_bookmark_count()), 1);
  EXPECT_THAT(ok(db_.bookmark_folder_counts()),
              UnorderedElementsAre(FolderCount{top, 1}, FolderCount{sub, 1}, FolderCount{std::nullopt, 1}));

  ok(db_.move_bookmark(loose, sub));
  ok(db_.move_bookmark(in_top, std::nullopt));
  EXPECT_THAT(listed(BookmarkFilter::folder(sub)), ElementsAre(loose, in_sub));
  EXPECT_THAT(listed(BookmarkFilter::unfiled()), ElementsAre(in_top));
}

TEST_F(Bookmarks, NotesAreTrimmedAndABlankNoteIsNull) {
  add_meeting("m", 1);
  const auto id = mark("m", 0, "q");
  auto note = [&] { return ok(db_.list_bookmarks_for_meeting("m"))[0].note; };
  ok(db_.update_bookmark_note(id, "  check the numbers \n"));
  EXPECT_EQ(note(), "check the numbers");
  ok(db_.update_bookmark_note(id, " \t "));
  EXPECT_EQ(note(), std::nullopt);
  EXPECT_EQ(ok(raw().query_value<int64_t>("SELECT COUNT(*) FROM bookmarks WHERE note IS NULL")), 1);
  ok(db_.update_bookmark_note(id, "x"));
  ok(db_.update_bookmark_note(id, std::nullopt));
  EXPECT_EQ(note(), std::nullopt);
  ok(db_.update_bookmark_note(404, "nobody"));
}

TEST_F(Bookmarks, MeetingListingIsByPositionThenId) {
  add_meeting("m", 1);
  add_meeting("other", 2);
  const auto late = mark("m", 900, "late");
  const auto first_tie = mark("m", 100, "tie one");
  const auto second_tie = mark("m", 100, "tie two");
  mark("other", 0, "elsewhere");
  std::vector<int64_t> order;
  for (const auto& row : ok(db_.list_bookmarks_for_meeting("m"))) order.push_back(row.id);
  EXPECT_THAT(order, ElementsAre(first_tie, second_tie, late));
  ok(db_.delete_bookmark(first_tie));
  ok(db_.delete_bookmark(first_tie));
  ok(db_.delete_meeting("other"));
  EXPECT_EQ(ok(db_.total_bookmark_count()), 2);
}

TEST_F(Bookmarks, DeletingAFolderTakesItsSubtreeAndUnfilesItsBookmarks) {
  add_meeting("m", 1);
  const auto top = ok(db_.create_bookmark_folder("Top", std::nullopt));
  const auto mid = ok(db_.create_bookmark_folder("Mid", top));
  const auto low = ok(db_.create_bookmark_folder("Low", mid));
  const auto other = ok(db_.create_bookmark_folder("Other", std::nullopt));
  mark("m", 1, "a", std::nullopt, top);
  mark("m", 2, "b", std::nullopt, mid);
  mark("m", 3, "c", std::nullopt, low);
  mark("m", 4, "d", std::nullopt, other);
  mark("m", 5, "e");
  ok(db_.delete_bookmark_folder(top));
  EXPECT_THAT(ok(db_.list_bookmark_folders()), ElementsAre(BookmarkFolderRow{other, "Other", {}}));
  EXPECT_EQ(ok(db_.unfiled_bookmark_count()), 4);
  EXPECT_EQ(ok(db_.total_bookmark_count()), 5);
}

TEST_F(Bookmarks, FolderTreeNamesAndMoves) {
  const auto top = ok(db_.create_bookmark_folder("  Top ", std::nullopt));
  const auto child = ok(db_.create_bookmark_folder("Child", top));
  const auto grandchild = ok(db_.create_bookmark_folder("Grandchild", child));
  const auto other = ok(db_.create_bookmark_folder("Other", std::nullopt));
  ok(db_.rename_bookmark_folder(other, "   "));
  const auto before = ok(db_.list_bookmark_folders());
  EXPECT_THAT(before, ElementsAre(BookmarkFolderRow{other, "", {}}, BookmarkFolderRow{top, "Top", {}},
                                  BookmarkFolderRow{child, "Child", top},
                                  BookmarkFolderRow{grandchild, "Grandchild", child}));

  EXPECT_EQ(error_text(db_.move_bookmark_folder(top, top)), "cannot move a folder into itself");
  EXPECT_EQ(error_text(db_.move_bookmark_folder(top, grandchild)), "cannot move a folder into its own descendant");
  EXPECT_EQ(ok(db_.list_bookmark_folders()), before);

  ok(db_.move_bookmark_folder(grandchild, std::nullopt));
  ok(db_.move_bookmark_folder(top, other));
  EXPECT_THAT(ok(db_.list_bookmark_folders()),
              ElementsAre(BookmarkFolderRow{other, "", {}}, BookmarkFolderRow{grandchild, "Grandchild", {}},
                          BookmarkFolderRow{child, "Child", top}, BookmarkFolderRow{top, "Top", other}));
}

}  // namespace
}  // namespace minutari::test
