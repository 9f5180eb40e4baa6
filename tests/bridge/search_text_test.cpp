// How long a search text may be, and a reader's read budget over the longest one, through the wrappers.
#include "minutari_core.hpp"

#include "core/interface/library.hpp"
#include "core/paths.hpp"
#include "tests/bridge/live_handles.hpp"
#include "tests/support/library_home.hpp"
#include "tests/support/store_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace minutari::test {
namespace {

using interface::search_text_limit_bytes;

class SearchTextTest : public LiveHandlesTest {
 protected:
  // Meetings whose every segment holds `word`, written on a connection of the test's own so that the process
  // may still open its database as a reader.
  void write_library(std::string_view word, int meetings) {
    auto database = ok(db::Db::open(ok(paths::db_path())));
    for (int m = 0; m < meetings; ++m) {
      const std::string id = "m" + std::to_string(m);
      ok(database.insert_meeting(id, 1'700'000'000 + m, id + ".mic.opus", id + ".sys.opus", "done"));
      std::vector<db::NewSegment> segments;
      for (int s = 0; s < 50; ++s) segments.push_back({s * 1000, s * 1000 + 900, "Me", std::string(word) + " and more"});
      ok(database.replace_transcript(id, segments));
    }
  }

  LibraryHome library_;
};

std::string read_error() {
  const auto error = ffi::library_take_read_error();
  return error ? error->toString() : std::string();
}

// `word` repeated to exactly `bytes` bytes: "budget budget … budget" padded with spaces.
std::string search_text_of(std::string_view word, std::size_t bytes) {
  std::string text;
  while (text.size() + 1 + word.size() <= bytes) text.append(word).append(" ");
  text.resize(bytes, ' ');
  return text;
}

TEST_F(SearchTextTest, ATextPastTheLimitIsRefusedWithBothLengthsWhereOneAtItIsSearched) {
  write_library("budget", 1);
  const std::string at_limit = search_text_of("budget", search_text_limit_bytes);
  const std::string past_limit = at_limit + "x";
  const std::string refusal = "search text too long: " + std::to_string(search_text_limit_bytes + 1) +
                              " bytes, at most " + std::to_string(search_text_limit_bytes);

  EXPECT_EQ(ffi::library_search(at_limit, 10).len(), 10U);
  EXPECT_EQ(read_error(), "");
  EXPECT_EQ(ffi::library_search_meetings(at_limit, 10).len(), 0U);
  EXPECT_EQ(read_error(), "") << "searched, though no title holds the whole text";
  EXPECT_GT(ffi::library_search_marks("m0", at_limit).len(), 0U);
  EXPECT_EQ(read_error(), "");

  EXPECT_EQ(ffi::library_search(past_limit, 10).len(), 0U);
  EXPECT_EQ(read_error(), refusal);
  EXPECT_EQ(ffi::library_search_meetings(past_limit, 10).len(), 0U);
  EXPECT_EQ(read_error(), refusal);
  EXPECT_EQ(ffi::library_search_marks("m0", past_limit).len(), 0U);
  EXPECT_EQ(read_error(), refusal);
}

// The budget stops the longest search there is, and only the budget stopped it.
void expect_budget_stops_longest_search() {
  const std::string longest = search_text_of("budget", search_text_limit_bytes);
  ffi::library_limit_reads(0);
  EXPECT_EQ(ffi::library_search(longest, 50).len(), 0U);
  EXPECT_EQ(read_error(), "interrupted");
  ffi::library_limit_reads(-1);
  EXPECT_EQ(ffi::library_search(longest, 50).len(), 50U);
  EXPECT_EQ(read_error(), "");
}

TEST_F(SearchTextTest, AReadersBudgetStopsTheLongestSearchWithItsReadError) {
  write_library("budget", 10);
  ASSERT_TRUE(ffi::library_open_read_only(false).ok());
  expect_budget_stops_longest_search();
}

TEST_F(SearchTextTest, TheBudgetHoldsInTheApplicationsProcessToo) {
  write_library("budget", 10);
  expect_budget_stops_longest_search();
}

}  // namespace
}  // namespace minutari::test
