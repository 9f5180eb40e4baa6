#include "app/detection/ProcessIdentities.h"
#include "tests/app/testing/FakeProcTable.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace minutari::app {
namespace {

struct KnownRow {
  const char* identifier;
  const char* binary;
  const char* flatpakID;
};

TEST(ProcessIdentities, EveryRowIsFoundByBinaryAndByFlatpakID) {
  const KnownRow rows[] = {
      {"us.zoom.Zoom", "zoom", "us.zoom.Zoom"},
      {"us.zoom.Zoom", "ZoomLauncher", ""},
      {"com.github.IsmaelMartinez.teams_for_linux", "teams-for-linux", "com.github.IsmaelMartinez.teams_for_linux"},
      {"com.microsoft.Teams", "teams", "com.microsoft.Teams"},
      {"com.skype.Client", "skypeforlinux", "com.skype.Client"},
      {"org.telegram.desktop", "telegram-desktop", "org.telegram.desktop"},
      {"org.telegram.desktop", "Telegram", ""},
      {"com.discordapp.Discord", "Discord", "com.discordapp.Discord"},
      {"com.discordapp.Discord", "discord", ""},
      {"webex", "CiscoCollabHost", ""},
      {"com.google.Chrome", "chrome", "com.google.Chrome"},
      {"com.google.Chrome", "chromium", "org.chromium.Chromium"},
      {"com.slack.Slack", "slack", "com.slack.Slack"},
      {"org.mozilla.firefox", "firefox", "org.mozilla.firefox"},
      {"org.mozilla.firefox", "firefox-esr", ""},
  };
  for (const KnownRow& row : rows) {
    const QString identifier = QString::fromLatin1(row.identifier);
    EXPECT_EQ(ProcessIdentities::knownIdentifier(QString::fromLatin1(row.binary), {}), identifier) << row.binary;
    if (*row.flatpakID != '\0') {
      EXPECT_EQ(ProcessIdentities::knownIdentifier(QStringLiteral("bwrap"), QString::fromLatin1(row.flatpakID)), identifier)
          << row.flatpakID;
    }
  }
  // Names are compared exactly.
  EXPECT_EQ(ProcessIdentities::knownIdentifier(QStringLiteral("Zoom"), {}), std::nullopt);
  EXPECT_EQ(ProcessIdentities::knownIdentifier(QStringLiteral("slack-helper"), {}), std::nullopt);
  EXPECT_EQ(ProcessIdentities::knownIdentifier({}, {}), std::nullopt);
}

TEST(ProcessIdentities, AProcessIsNamedByTheServersClaimsThenByTheProcessTable) {
  test::FakeProcTable table;
  table.add(100, 1, QStringLiteral("/opt/zoom/zoom"));
  table.add(101, 1, QStringLiteral("/app/bin/telegram"), QStringLiteral("org.telegram.desktop"));
  table.add(102, 1, QStringLiteral("/usr/bin/pw-play"));
  table.add(103, 1, QStringLiteral("/usr/lib/slack/slack (deleted)"));
  const ProcessIdentities identities(table.root());

  EXPECT_EQ(identities.identityOf(100), QStringLiteral("us.zoom.Zoom"));
  EXPECT_EQ(identities.identityOf(101), QStringLiteral("org.telegram.desktop"));
  EXPECT_EQ(identities.identityOf(102), QStringLiteral("pw-play"));
  EXPECT_EQ(identities.identityOf(103), QStringLiteral("com.slack.Slack"));
  // The server's binary wins over the process table, and an unknown one is kept as it is.
  EXPECT_EQ(identities.identityOf(102, QStringLiteral("skypeforlinux")), QStringLiteral("com.skype.Client"));
  EXPECT_EQ(identities.identityOf(100, QStringLiteral("pacat")), QStringLiteral("pacat"));
  EXPECT_EQ(identities.identityOf(102, QStringLiteral("bwrap"), QStringLiteral("com.slack.Slack")),
            QStringLiteral("com.slack.Slack"));
  // A process that has gone names nothing.
  EXPECT_EQ(identities.identityOf(999), QString());
}

TEST(ProcessIdentities, AHelperBelongsToTheNearestKnownAncestorWithinEightLevels) {
  test::FakeProcTable table;
  table.add(10, 1, QStringLiteral("/opt/google/chrome/chrome"));
  // chrome (10) <- sh (11) <- helper (12): the helper belongs to Chrome through a wrapper.
  table.add(11, 10, QStringLiteral("/bin/sh"));
  table.add(12, 11, QStringLiteral("/opt/google/chrome/nacl_helper"));
  // A chain of eight wrappers below Chrome, then a process nine levels down.
  int64_t parent = 10;
  for (int64_t pid = 20; pid < 28; ++pid) {
    table.add(pid, parent, QStringLiteral("/bin/sh"));
    parent = pid;
  }
  table.add(28, 27, QStringLiteral("/usr/bin/helper"));
  table.add(30, 1, QStringLiteral("/usr/bin/bash"));
  table.add(31, 30, QStringLiteral("/usr/bin/pacat"));
  const ProcessIdentities identities(table.root());

  EXPECT_EQ(identities.responsibleIdentifier(12), QStringLiteral("com.google.Chrome"));
  EXPECT_EQ(identities.responsibleIdentifier(27), QStringLiteral("com.google.Chrome"));  // eight levels up
  EXPECT_EQ(identities.responsibleIdentifier(28), std::nullopt);                         // nine levels up
  EXPECT_EQ(identities.responsibleIdentifier(31), std::nullopt);
  // A process's own identity does not count: the walk starts at its parent.
  EXPECT_EQ(identities.responsibleIdentifier(10), std::nullopt);
  EXPECT_EQ(identities.responsibleIdentifier(999), std::nullopt);
}

TEST(ProcessIdentities, ThisTestsOwnProcessIsNamedByItsBinary) {
  EXPECT_EQ(windowOwnerOf(QCoreApplication::applicationPid()), QStringLiteral("app_test"));
  EXPECT_EQ(ProcessIdentities().parentOf(QCoreApplication::applicationPid()), getppid());
}

}  // namespace
}  // namespace minutari::app
