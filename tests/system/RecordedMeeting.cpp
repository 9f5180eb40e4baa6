#include "tests/system/RecordedMeeting.h"

#include "tests/system/LibraryFiles.h"
#include "tests/system/ScreenUser.h"

namespace minutari::system_test {
namespace {

constexpr int minute = 60'000;

}  // namespace

QString recordFromPopover(const UserSession& user, const ScreenUser& screen) {
  if (!screen.press(QStringLiteral("push button"), QStringLiteral("Record"))) return {};
  QString meeting;
  const bool recording = waitUntil(
      [&] {
        meeting = queryValue(user.databasePath(), QStringLiteral("SELECT id FROM meetings WHERE status = 'recording'")).value_or(QString());
        return !meeting.isEmpty() && wavSeconds(user.storedFile(meeting, QStringLiteral("mic_path"))) >= 2.0;
      },
      minute);
  return recording ? meeting : QString();
}

QString recordShortMeeting(const UserSession& user, const ModelShelf& shelf) {
  QJsonObject settings = ModelShelf::transcribingSettings();
  settings.insert(QStringLiteral("onboarding_complete"), true);
  if (!writeSettings(user, settings)) return QStringLiteral("the settings file was not written");
  shelf.stock(user.libraryDir());
  MinutariRun run(user, {shelf.fetchingHere()});
  const auto failed = [&](const QString& what) { return what + QStringLiteral(":\n") + run.log(); };
  const ScreenUser screen(run);
  if (!screen.ready()) return failed(QStringLiteral("the application did not show on the accessibility bus"));
  const auto popover = screen.openPopover();
  if (!popover) return failed(QStringLiteral("the popover did not open"));
  const QString meeting = recordFromPopover(user, screen);
  if (meeting.isEmpty()) return failed(QStringLiteral("no recording with two seconds of microphone audio"));
  if (!screen.press(QStringLiteral("push button"), QStringLiteral("Stop"))) return failed(QStringLiteral("no \"Stop\" to press"));
  // Transcribed once its segments are stored and no work for it is left over for a later start.
  const QString db = user.databasePath();
  const bool transcribed = waitUntil(
      [&] {
        return meetingField(db, meeting, QStringLiteral("status")) == QStringLiteral("done") &&
               queryValue(db, QStringLiteral("SELECT count(*) FROM segments WHERE meeting_id = '%1'").arg(meeting)) != QStringLiteral("0") &&
               queryValue(db, QStringLiteral("SELECT count(*) FROM pending_jobs WHERE meeting_id = '%1'").arg(meeting)) == QStringLiteral("0");
      },
      5 * minute);
  if (!transcribed) return failed(QStringLiteral("the meeting was not transcribed"));
  if (!screen.quitThroughPopover(run)) return failed(QStringLiteral("\"Quit\" did not end the application cleanly"));
  return {};
}

void OneMeetingLibraryTest::SetUp() {
  ASSERT_EQ(recordShortMeeting(user, shelf), QString());
  run = std::make_unique<MinutariRun>(user, QStringList{shelf.fetchingHere()});
  screen = std::make_unique<ScreenUser>(*run);
  ASSERT_TRUE(screen->ready()) << log();
}

}  // namespace minutari::system_test
