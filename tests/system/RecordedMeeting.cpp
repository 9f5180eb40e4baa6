#include "tests/system/RecordedMeeting.h"

#include "tests/system/LibraryFiles.h"
#include "tests/system/ScreenUser.h"

namespace minutari::system_test {
namespace {

constexpr int minute = 60'000;

}  // namespace

QString recordShortMeeting(const UserSession& user) {
  if (!writeSettings(user, {{QStringLiteral("onboarding_complete"), true}})) return QStringLiteral("the settings file was not written");
  MinutariRun run(user, quietStart());
  const auto failed = [&](const QString& what) { return what + QStringLiteral(":\n") + run.log(); };
  const ScreenUser screen(run);
  if (!screen.ready()) return failed(QStringLiteral("the application did not show on the accessibility bus"));
  const auto popover = screen.openPopover();
  if (!popover) return failed(QStringLiteral("the popover did not open"));
  if (!screen.press(QStringLiteral("push button"), QStringLiteral("Record"))) return failed(QStringLiteral("no \"Record\" to press"));

  QString meeting;
  const bool recording = waitUntil(
      [&] {
        meeting = queryValue(user.databasePath(), QStringLiteral("SELECT id FROM meetings WHERE status = 'recording'")).value_or(QString());
        return !meeting.isEmpty() && wavSeconds(meetingField(user.databasePath(), meeting, QStringLiteral("mic_path"))) >= 2.0;
      },
      minute);
  if (!recording) return failed(QStringLiteral("no recording with two seconds of microphone audio"));
  if (!screen.press(QStringLiteral("push button"), QStringLiteral("Stop"))) return failed(QStringLiteral("no \"Stop\" to press"));
  if (!screen.quitThroughPopover(run)) return failed(QStringLiteral("\"Quit\" did not end the application cleanly"));
  return {};
}

}  // namespace minutari::system_test
