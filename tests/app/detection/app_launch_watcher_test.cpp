#include "app/detection/AppLaunchWatcher.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/app/testing/FakeProcTable.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace minutari::app {
namespace {

class AppLaunchWatcherTest : public ::testing::Test {
 protected:
  AppLaunchWatcherTest() {
    core_.setDetectionApps({{"us.zoom.Zoom", "Zoom", true, false},
                            {"com.google.Chrome", "Google Chrome", true, false},
                            {"com.discordapp.Discord", "Discord", true, false},
                            {"com.slack.Slack", "Slack", true, false},
                            {"com.skype.Client", "Skype", false, false}});
    table_.add(1, 0, QStringLiteral("/sbin/init"));
    table_.add(100, 1, QStringLiteral("/opt/zoom/zoom"));
    watcher_.start();
  }

  // The launches reported by one scan, and whether it reported a change.
  std::pair<QStringList, bool> scan() {
    launched_.clear();
    changed_.clear();
    watcher_.scan();
    QStringList names;
    for (const auto& arguments : launched_) names.append(arguments.at(0).toString());
    return {names, !changed_.isEmpty()};
  }

  fake::FakeCore core_;
  test::FakeProcTable table_;
  AppLaunchWatcher watcher_{std::chrono::hours(1), ProcessIdentities(table_.root())};
  QSignalSpy launched_{&watcher_, &AppLaunchWatcher::whitelistAppLaunched};
  QSignalSpy changed_{&watcher_, &AppLaunchWatcher::applicationsChanged};
};

TEST_F(AppLaunchWatcherTest, WhatRunsAtTheStartIsKnownButNotALaunch) {
  EXPECT_EQ(watcher_.runningApplications(), QSet<QString>{QStringLiteral("us.zoom.Zoom")});
  EXPECT_EQ(scan(), std::make_pair(QStringList{}, false));
}

TEST_F(AppLaunchWatcherTest, AnApplicationLaunchesWithItsFirstProcessAndEndsWithItsLast) {
  table_.add(200, 1, QStringLiteral("/opt/google/chrome/chrome"));
  table_.add(201, 1, QStringLiteral("/usr/bin/skypeforlinux"));  // switched off in the list
  table_.add(202, 1, QStringLiteral("/usr/bin/bash"));
  EXPECT_EQ(scan(), std::make_pair(QStringList{QStringLiteral("com.google.Chrome")}, true));
  EXPECT_EQ(watcher_.runningApplications(),
            (QSet<QString>{QStringLiteral("us.zoom.Zoom"), QStringLiteral("com.google.Chrome"), QStringLiteral("com.skype.Client")}));

  table_.add(203, 200, QStringLiteral("/opt/google/chrome/chrome"));
  EXPECT_EQ(scan(), std::make_pair(QStringList{}, false));
  table_.remove(200);
  EXPECT_EQ(scan(), std::make_pair(QStringList{}, false));
  table_.remove(203);
  EXPECT_EQ(scan(), std::make_pair(QStringList{}, true));
  EXPECT_FALSE(watcher_.runningApplications().contains(QStringLiteral("com.google.Chrome")));
  table_.remove(202);
  EXPECT_EQ(scan(), std::make_pair(QStringList{}, false));
}

TEST_F(AppLaunchWatcherTest, AFlatpakApplicationAndAnExecAfterTheFirstLookAreRecognised) {
  table_.add(300, 1, QStringLiteral("/usr/bin/bwrap"), QStringLiteral("com.discordapp.Discord"));
  // Seen between fork and exec, the child still runs its parent's binary.
  table_.add(301, 1, QStringLiteral("/usr/bin/bash"));
  EXPECT_EQ(scan(), std::make_pair(QStringList{QStringLiteral("com.discordapp.Discord")}, true));
  table_.remove(301);
  table_.add(301, 1, QStringLiteral("/usr/lib/slack/slack"));
  EXPECT_EQ(scan(), std::make_pair(QStringList{QStringLiteral("com.slack.Slack")}, true));
}

}  // namespace
}  // namespace minutari::app
