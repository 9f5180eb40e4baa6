#include "core/db/db.hpp"

#include "tests/support/store_fixture.hpp"
#include "tests/support/wait.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace minutari::test {
namespace {

class AllOrNothing : public StoreFixture {};

TEST_F(AllOrNothing, AFailureUndoesEveryWriteOfTheWork) {
  add_meeting("kept");
  const auto result = db_.all_or_nothing([&]() -> Status {
    add_meeting("undone");
    ok(db_.insert_segment("undone", 0, 1, "A", "text"));
    ok(db_.add_tag_to_meeting("kept", ok(db_.upsert_tag("new tag"))));
    ok(db_.create_folder("new folder", std::nullopt));
    ok(db_.set_speaker_color("A", "#123456"));
    const db::Participant participants[] = {{"P", 1}};
    ok(db_.replace_meeting_participants("undone", participants));  // a transaction of its own inside
    return fail("stop");
  });
  EXPECT_EQ(error_text(result), "stop");
  EXPECT_EQ(ok(db_.count_meetings()), 1);
  EXPECT_EQ(ok(db_.count_segments()), 0);
  EXPECT_TRUE(ok(db_.list_tags()).empty());
  EXPECT_TRUE(ok(db_.list_folders()).empty());
  EXPECT_TRUE(ok(db_.list_speaker_colors()).empty());
}

TEST_F(AllOrNothing, AnInnerRefusalUndoesOnlyItsOwnStep) {
  ok(db_.all_or_nothing([&]() -> Status {
    const auto folder = ok(db_.create_folder("f", std::nullopt));
    EXPECT_EQ(error_text(db_.move_folder(folder, folder)), "cannot move a folder into itself");
    add_meeting("m");
    return {};
  }));
  EXPECT_EQ(ok(db_.list_folders()).size(), 1u);
  EXPECT_EQ(ok(db_.count_meetings()), 1);
}

TEST_F(AllOrNothing, OtherThreadsWaitUntilTheWorkEnds) {
  std::future<Result<int64_t>> count;
  std::atomic<bool> asked = false;
  ok(db_.all_or_nothing([&]() -> Status {
    add_meeting("m");
    count = std::async(std::launch::async, [&] {
      asked = true;
      return db_.count_meetings();
    });
    EXPECT_TRUE(wait_until([&] { return asked.load(); }));
    // A reader let in now would count the first meeting alone.
    add_meeting("m2");
    return {};
  }));
  EXPECT_EQ(ok(count.get()), 2) << "another thread read in the middle of the work";
}

}  // namespace
}  // namespace minutari::test
