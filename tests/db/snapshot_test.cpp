// A reader's snapshot beside a writer: one state of the library for every read inside it.
#include "tests/support/store_fixture.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace minutari::test {
namespace {

class Snapshot : public StoreFixture {
 protected:
  db::Db reader_ = ok(db::Db::open_read_only(file()));
};

TEST_F(Snapshot, ReadsInsideItSeeTheLibraryAsItsFirstReadFoundIt) {
  add_meeting("m1");
  ok(reader_.begin_snapshot());
  EXPECT_EQ(ok(reader_.count_meetings()), 1);
  add_meeting("m2");
  EXPECT_EQ(ok(reader_.count_meetings()), 1);
  EXPECT_FALSE(ok(reader_.get_meeting("m2")));
  ok(reader_.end_snapshot());
  EXPECT_EQ(ok(reader_.count_meetings()), 2);
}

TEST_F(Snapshot, AThreadThatBeganNoneCannotEndAnothersSnapshot) {
  add_meeting("m1");
  ok(reader_.begin_snapshot());
  EXPECT_EQ(ok(reader_.count_meetings()), 1);
  std::string refusal;
  std::thread([&] {
    auto ended = reader_.end_snapshot();
    refusal = ended ? "ended" : ended.error().text();
  }).join();
  EXPECT_EQ(refusal, "end snapshot: this thread began no snapshot");
  add_meeting("m2");
  EXPECT_EQ(ok(reader_.count_meetings()), 1) << "the snapshot is still the one it began";
  ok(reader_.end_snapshot());
  EXPECT_EQ(ok(reader_.count_meetings()), 2);
  EXPECT_FALSE(reader_.end_snapshot()) << "ended once";
}

TEST_F(Snapshot, WhatTheReaderSetsUpInsideItOutlastsIt) {
  // The first meeting search sets up the speaker labels' cache in temporary tables of the reader's own.
  add_meeting("m1");
  ok(db_.insert_segment("m1", 0, 1000, "Alice", "hello"));
  ok(reader_.begin_snapshot());
  EXPECT_EQ(ok(reader_.search_meetings("alice", 5)).size(), 1u);
  ok(reader_.end_snapshot());
  ok(db_.insert_segment("m1", 1000, 2000, "Bob", "hi"));
  EXPECT_EQ(ok(reader_.search_meetings("bob", 5)).size(), 1u);
}

}  // namespace
}  // namespace minutari::test
