#include "app/library/BundleName.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

namespace minutari::app {
namespace {

Meeting meeting(const char* id, const QString& title, const QString& appName = {}) {
  Meeting result;
  result.id = QString::fromUtf8(id);
  result.title = title;
  result.appName = appName;
  return result;
}

TEST(BundleName, OneListedMeetingGivesItsTitleSafeForAFileName) {
  struct Case {
    Meeting listed;
    QString name;
  };
  const Case cases[] = {
      {meeting("a", QStringLiteral("Q3: plan/review")), QStringLiteral("Q3- plan-review.mnut")},
      {meeting("a", QStringLiteral("back\\slash")), QStringLiteral("back-slash.mnut")},
      {meeting("a", QStringLiteral("   ")), QStringLiteral("Meeting.mnut")},
      {meeting("a", {}), QStringLiteral("Recording.mnut")},
      {meeting("a", {}, QStringLiteral("Zoom")), QStringLiteral("Zoom.mnut")},
      {meeting("a", QStringLiteral("  Weekly sync\n")), QStringLiteral("Weekly sync.mnut")},
      {meeting("a", QStringLiteral("Plan\nReview\tnext")), QStringLiteral("Plan Review next.mnut")},
      {meeting("a", QStringLiteral("\n\r")), QStringLiteral("Meeting.mnut")},
  };
  for (const auto& [listed, name] : cases) {
    EXPECT_EQ(defaultBundleName({QStringLiteral("a")}, {meeting("x", QStringLiteral("Other")), listed}), name)
        << listed.title.toStdString();
  }
}

TEST(BundleName, AnythingElseIsNamedByTheCount) {
  const QList<Meeting> listed{meeting("a", QStringLiteral("Alpha")), meeting("b", QStringLiteral("Beta"))};
  EXPECT_EQ(defaultBundleName({QStringLiteral("hidden")}, listed), QStringLiteral("Meetings (1).mnut"));
  EXPECT_EQ(defaultBundleName({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, listed),
            QStringLiteral("Meetings (3).mnut"));
  EXPECT_EQ(defaultBundleName({QStringLiteral("a")}, {}), QStringLiteral("Meetings (1).mnut"));
}

TEST(BundleName, TheFirstListedMatchWins) {
  EXPECT_EQ(defaultBundleName({QStringLiteral("a")}, {meeting("a", QStringLiteral("First")), meeting("a", QStringLiteral("Second"))}),
            QStringLiteral("First.mnut"));
}

}  // namespace
}  // namespace minutari::app
