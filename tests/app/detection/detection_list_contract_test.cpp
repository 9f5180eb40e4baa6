// The detection list the core gives a new library and the identities the application resolves running
// processes to must name the same applications, or a call in a listed application is never noticed.
#include "app/bridge/CoreRecords.h"
#include "app/detection/ProcessIdentities.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>

namespace minutari::app {
namespace {

struct LinuxClient {
  const char* binary;
  const char* flatpakID;
};

// How each listed application runs on Linux: a distribution or vendor package's executable, or a Flatpak.
constexpr LinuxClient clients[] = {
    {"zoom", ""},
    {"", "us.zoom.Zoom"},
    {"teams-for-linux", ""},
    {"teams", ""},
    {"skypeforlinux", ""},
    {"", "com.skype.Client"},
    {"telegram-desktop", ""},
    {"", "org.telegram.desktop"},
    {"Discord", ""},
    {"", "com.discordapp.Discord"},
    {"CiscoCollabHost", ""},
    {"chrome", ""},
    {"chromium", ""},
    {"slack", ""},
    {"", "com.slack.Slack"},
};

TEST(DetectionListOnTheRealCore, EveryListedApplicationIsWhatARunningLinuxClientResolvesTo) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  qputenv("XDG_DATA_HOME", home.path().toUtf8());

  QSet<QString> listed;
  for (const MeetingApp& app : takeRecords(ffi::detection_list_apps())) listed.insert(app.bundleID);
  ASSERT_FALSE(listed.isEmpty());

  QSet<QString> reached;
  for (const LinuxClient& client : clients) {
    const auto identifier =
        ProcessIdentities::knownIdentifier(QString::fromLatin1(client.binary), QString::fromLatin1(client.flatpakID));
    ASSERT_TRUE(identifier) << client.binary << client.flatpakID;
    EXPECT_TRUE(listed.contains(*identifier)) << identifier->toStdString();
    reached.insert(*identifier);
  }
  EXPECT_EQ(reached, listed);
}

}  // namespace
}  // namespace minutari::app
