// A detected call recorded as a user records it (the prompt answered "Record"), on an audio server whose
// only microphone is then unplugged: the recording goes on without it, and the saved meeting's detail, read
// over the accessibility bus, says from when the microphone was missing.
#include "tests/app/testing/MeetingAppStream.h"
#include "tests/app/testing/NotificationBus.h"
#include "tests/support/pulse_fixtures.hpp"
#include "tests/system/AccessibilityBus.h"
#include "tests/system/AccessibleTree.h"
#include "tests/system/LibraryFiles.h"
#include "tests/system/ScreenUser.h"
#include "tests/system/UserSession.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace minutari::system_test {
namespace {

constexpr int minute = 60'000;

TEST(LostMicrophone, AMicrophoneUnpluggedWithNoOtherInputIsNotedOnTheSavedMeetingsDetail) {
  // The session's audio server has speakers and one microphone, which Zoom and the recording share: nothing
  // else to record from once it goes.
  UserSession user;
  test::NotificationBus desktop;
  ASSERT_TRUE(desktop.startServer(QStringLiteral("body actions sound")));
  const AccessibilityBusAnnouncer accessibility(desktop.bus());
  ASSERT_TRUE(accessibility.running());
  ASSERT_TRUE(writeSettings(user, {{QStringLiteral("onboarding_complete"), true}}));
  MinutariRun app(user, {QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + desktop.address(), QStringLiteral("MNUTA_NO_TRANSCRIBE=1")});
  ASSERT_TRUE(waitUntil([&] { return app.log().contains(QStringLiteral("detector started")) || !app.running(); }, minute))
      << app.log().toStdString();

  test::MeetingAppStream microphone(QStringLiteral("zoom"), {QStringLiteral("--record"), QStringLiteral("--device=mic")});
  test::MeetingAppStream otherSide(QStringLiteral("zoom"), {QStringLiteral("--playback")});
  std::optional<uint> prompt;
  ASSERT_TRUE(waitUntil([&] { return (prompt = desktop.idOf(QStringLiteral("Record meeting in Zoom?"))).has_value(); }, minute))
      << app.log().toStdString();
  desktop.invokeAction(*prompt, QStringLiteral("Record"));
  const QString meeting = meetingRecordingFor(user, 2.0);
  ASSERT_FALSE(meeting.isEmpty()) << app.log().toStdString();

  // Zoom keeps playing the other side, so the call goes on, seconds of it without a microphone.
  const QString systemTrack = meetingField(user.databasePath(), meeting, QStringLiteral("sys_path"));
  const double unpluggedAt = wavSeconds(systemTrack);
  test::unload_modules_with("source_name=mic");
  ASSERT_TRUE(waitUntil([&] { return wavSeconds(systemTrack) >= unpluggedAt + 4.0; }, minute)) << app.log().toStdString();
  otherSide.stop();
  microphone.stop();
  ASSERT_TRUE(waitUntil([&] { return meetingField(user.databasePath(), meeting, QStringLiteral("status")) == QStringLiteral("done"); },
                        minute))
      << app.log().toStdString();

  const QRegularExpression note(QStringLiteral("^Microphone disconnected from 0:\\d\\d to the end$"));
  const ScreenUser screen(app);
  ASSERT_TRUE(screen.ready()) << app.log().toStdString();
  const auto library = screen.openLibrary();
  ASSERT_TRUE(library) << app.log().toStdString();
  EXPECT_TRUE(waitForObject(*library, [&](const AccessibleNode& node) { return note.match(node.text()).hasMatch(); }, minute))
      << queryValue(user.databasePath(), QStringLiteral("SELECT recovery_note FROM meeting_notes")).value_or(QStringLiteral("no note")).toStdString();
  EXPECT_TRUE(screen.quitThroughPopover(app)) << app.log().toStdString();
}

}  // namespace
}  // namespace minutari::system_test
