#include "app/bridge/CoreRecords.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

namespace {

// A list whose odd places hold nothing, as a core may hand over a list with absent elements.
struct GappyList {
  int64_t length;
};
struct GappyElement {
  int value;
};
struct GappyView {
  explicit GappyView(const GappyElement* element) : element(element) {}
  const GappyElement* element;
};

}  // namespace

template <>
struct minutari::ffi::ListOps<GappyElement> {
  using List = GappyList;
  using View = GappyView;
  static void free(List* list) { delete list; }
  static std::size_t len(const List* list) { return static_cast<std::size_t>(list->length); }
  static const GappyElement* get(const List*, std::size_t index) {
    static const GappyElement elements[] = {{0}, {1}, {2}, {3}, {4}};
    return index % 2 == 1 ? nullptr : &elements[index];
  }
};

namespace minutari::app {
namespace {

// Every case ends with every handle of the core released.
class CoreSeam : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(fake::FakeCore::liveHandles(), 0U) << "handles left unreleased"; }

  fake::FakeCore core_;
};

TEST_F(CoreSeam, ResultsBecomeOutcomesAndAbsentRecordsNone) {
  core_.handlers().library_delete_meeting = [](const std::string& id) {
    return id == "m1" ? CoreResult{"", true} : CoreResult{"meeting not found: " + id, false};
  };
  const CoreOutcome deleted = takeResult(ffi::library_delete_meeting("m1"));
  EXPECT_TRUE(deleted.ok);
  const CoreOutcome refused = takeResult(ffi::library_delete_meeting("m2"));
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.message, QStringLiteral("meeting not found: m2"));
  EXPECT_FALSE(takeRecord(ffi::library_get_meeting("m2")));
  EXPECT_FALSE(takeText(ffi::transcribe_current_meeting()));
}

TEST_F(CoreSeam, InvalidUtf8IsReplacedNotFatal) {
  core_.handlers().core_version = [] { return std::string("caf\xC3 \xFF!"); };
  EXPECT_EQ(takeText(ffi::core_version()), QStringLiteral("caf\uFFFD \uFFFD!"));

  MeetingFfi row;
  row.id = "m1";
  row.title = "Stand-up \xE2\x82";
  row.status = "done";
  core_.addMeeting(row);
  const auto meetings = takeRecords(ffi::library_list_meetings(10));
  ASSERT_EQ(meetings.size(), 1);
  // Qt replaces a cut-off sequence byte by byte.
  EXPECT_TRUE(meetings.first().title.startsWith(QStringLiteral("Stand-up \uFFFD")));
  EXPECT_EQ(meetings.first().status, QStringLiteral("done"));
}

TEST_F(CoreSeam, ListsKeepTheirOrderAndSkipAbsentElements) {
  core_.setDetectionApps({{"us.zoom.xos", "Zoom", true, false},
                          {"com.microsoft.teams", "Microsoft Teams", true, true},
                          {"com.slack", "Slack", false, false}});
  EXPECT_EQ(takeTexts(ffi::detection_enabled_bundle_ids()),
            (QStringList{QStringLiteral("com.microsoft.teams"), QStringLiteral("us.zoom.xos")}));
  const auto apps = takeRecords(ffi::detection_list_apps());
  ASSERT_EQ(apps.size(), 3);
  EXPECT_TRUE(apps[1].autoRecord);

  auto* gappy = new GappyList{5};
  const auto present = takeList(ffi::CoreVec<GappyElement>(gappy), [](const GappyView& view) { return view.element->value; });
  EXPECT_EQ(present, (QList<int>{0, 2, 4}));
}

TEST_F(CoreSeam, HandlesAreLiveUntilTheirOwnerGoes) {
  {
    auto list = ffi::library_list_meetings(10);
    auto text = ffi::core_version();
    EXPECT_EQ(fake::FakeCore::liveHandles(), 2U);
  }
  EXPECT_EQ(fake::FakeCore::liveHandles(), 0U);
}

}  // namespace
}  // namespace minutari::app
