#include "tests/support/store_fixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace minutari::test {
namespace {

using db::MeetingAppRow;
using db::TagCount;
using db::TagRow;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

using Tags = StoreFixture;

TEST_F(Tags, UpsertTrimsAndFindsTheSameTagByExactName) {
  const auto work = ok(db_.upsert_tag("  Work\u00a0"));
  EXPECT_EQ(ok(db_.upsert_tag("Work")), work);
  const auto lower = ok(db_.upsert_tag("work"));
  EXPECT_NE(lower, work);
  EXPECT_EQ(error_text(db_.upsert_tag(" \n\t ")), "empty tag name");
  EXPECT_THAT(ok(db_.list_tags()), ElementsAre(TagRow{work, "Work"}, TagRow{lower, "work"}));
}

TEST_F(Tags, LinksAreSingleAndRemovingTheLastKeepsTheTag) {
  add_meeting("m", 1);
  const auto b = ok(db_.upsert_tag("b"));
  const auto a = ok(db_.upsert_tag("a"));
  ok(db_.add_tag_to_meeting("m", b));
  ok(db_.add_tag_to_meeting("m", b));
  ok(db_.add_tag_to_meeting("m", a));
  EXPECT_THAT(ok(db_.list_tags_for_meeting("m")), ElementsAre(TagRow{a, "a"}, TagRow{b, "b"}));
  EXPECT_EQ(ok(raw().query_value<int64_t>("SELECT COUNT(*) FROM meeting_tags")), 2);

  ok(db_.remove_tag_from_meeting("m", b));
  ok(db_.remove_tag_from_meeting("m", b));
  EXPECT_THAT(ok(db_.list_tags_for_meeting("m")), ElementsAre(TagRow{a, "a"}));
  EXPECT_THAT(ok(db_.list_tags()), ElementsAre(TagRow{a, "a"}, TagRow{b, "b"}));
}

TEST_F(Tags, LinksToMissingRowsFailOnTheForeignKey) {
  add_meeting("m", 1);
  const auto tag = ok(db_.upsert_tag("t"));
  EXPECT_EQ(error_text(db_.add_tag_to_meeting("nobody", tag)), "add tag to meeting: FOREIGN KEY constraint failed");
  EXPECT_EQ(error_text(db_.add_tag_to_meeting("m", tag + 100)), "add tag to meeting: FOREIGN KEY constraint failed");
}

TEST_F(Tags, CountsAndListingsSeeOnlyWhatTheyShould) {
  add_meeting("old", 100);
  add_meeting("new", 300);
  add_meeting("mid", 200);
  add_meeting("broken", 400, "failed");
  const auto shared = ok(db_.upsert_tag("shared"));
  const auto failed_only = ok(db_.upsert_tag("failed only"));
  ok(db_.upsert_tag("unused"));
  for (const auto* id : {"old", "new", "mid", "broken"}) ok(db_.add_tag_to_meeting(id, shared));
  ok(db_.add_tag_to_meeting("broken", failed_only));

  EXPECT_THAT(ok(db_.tag_counts()), UnorderedElementsAre(TagCount{shared, 3}));
  std::vector<std::string> listed;
  for (const auto& row : ok(db_.meetings_with_tag(shared, 3))) listed.push_back(row.id);
  EXPECT_THAT(listed, ElementsAre("broken", "new", "mid"));
  EXPECT_THAT(ok(db_.meetings_with_tag(shared + 99, 200)), IsEmpty());
}

using DetectionList = StoreFixture;

TEST_F(DetectionList, ListsAllOrOnlyEnabledByNameAndFlipsSwitches) {
  const auto all = ok(db_.list_meeting_apps(false));
  ASSERT_FALSE(all.empty());
  EXPECT_TRUE(std::ranges::is_sorted(all, {}, &MeetingAppRow::name));

  ok(db_.set_meeting_app_enabled("us.zoom.Zoom", false));
  ok(db_.set_meeting_app_auto_record("us.zoom.Zoom", true));
  ok(db_.set_meeting_app_enabled("not.listed", true));
  EXPECT_EQ(ok(db_.lookup_meeting_app("us.zoom.Zoom")),
            (MeetingAppRow{"us.zoom.Zoom", "Zoom", true, false}));
  const auto enabled = ok(db_.list_meeting_apps(true));
  EXPECT_TRUE(std::ranges::all_of(enabled, &MeetingAppRow::enabled));
  EXPECT_EQ(enabled.size(), static_cast<size_t>(std::ranges::count_if(all, &MeetingAppRow::enabled)) - 1);
  EXPECT_EQ(ok(db_.list_meeting_apps(false)).size(), all.size());
}

TEST_F(DetectionList, LookupMatchesTheWholeIdentifierOnly) {
  EXPECT_TRUE(ok(db_.lookup_meeting_app("com.google.Chrome")));
  EXPECT_EQ(ok(db_.lookup_meeting_app("us.zoom")), std::nullopt);
  EXPECT_EQ(ok(db_.lookup_meeting_app("us.zoom.Zoom.helper")), std::nullopt);
  EXPECT_EQ(ok(db_.lookup_meeting_app("US.ZOOM.ZOOM")), std::nullopt);
}

TEST_F(DetectionList, AnyNonZeroSwitchReadsAsOn) {
  ok(raw().execute("UPDATE meeting_apps SET auto_record = 7 WHERE bundle_id = 'us.zoom.Zoom'"));
  EXPECT_TRUE(ok(db_.lookup_meeting_app("us.zoom.Zoom"))->auto_record);
}

}  // namespace
}  // namespace minutari::test
