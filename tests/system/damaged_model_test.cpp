// A Whisper model whose host announces no digest arrives damaged: it passes its size floor, so the start-up
// fetch keeps it, and only the first transcription finds it corrupt and deletes it. The host sends it whole
// from then on. Without any click, the application fetches the model again, shows that download in the
// popover, and transcribes the meeting that waited for it.
#include "tests/app/testing/QtPrinting.h"
#include "tests/system/AccessibleTree.h"
#include "tests/system/LibraryFiles.h"
#include "tests/system/ModelShelf.h"
#include "tests/system/ScreenUser.h"
#include "tests/system/UserSession.h"

#include <gtest/gtest.h>

namespace minutari::system_test {
namespace {

constexpr int minute = 60'000;

TEST(DamagedModel, AModelFoundDamagedAtUseIsFetchedAgainAndItsMeetingTranscribedWithoutAClick) {
  ModelShelf shelf;
  shelf.damageWhisper();
  UserSession user;
  QJsonObject settings = ModelShelf::transcribingSettings();
  settings.insert(QStringLiteral("onboarding_complete"), true);
  ASSERT_TRUE(writeSettings(user, settings));
  MinutariRun run(user, {shelf.fetchingHere()});
  const ScreenUser screen(run);
  ASSERT_TRUE(screen.ready()) << run.log().toStdString();
  ASSERT_TRUE(waitUntil([&] { return run.log().contains(QStringLiteral("model ready at")); }, minute))
      << run.log().toStdString();
  ASSERT_EQ(shelf.whisperRequests(), 1);
  shelf.mendWhisperHeld();

  ASSERT_TRUE(screen.openPopover()) << run.log().toStdString();
  ASSERT_TRUE(screen.press(QStringLiteral("push button"), QStringLiteral("Record")));
  QString meeting;
  ASSERT_TRUE(waitUntil(
      [&] {
        meeting = queryValue(user.databasePath(), QStringLiteral("SELECT id FROM meetings WHERE status = 'recording'"))
                      .value_or(QString());
        return !meeting.isEmpty() &&
               wavSeconds(meetingField(user.databasePath(), meeting, QStringLiteral("mic_path"))) >= 2.0;
      },
      minute))
      << run.log().toStdString();
  ASSERT_TRUE(screen.press(QStringLiteral("push button"), QStringLiteral("Stop")));

  // The damaged model is found at use and asked for again; while it comes, the popover says so.
  ASSERT_TRUE(waitUntil([&] { return shelf.whisperRequests() == 2; }, 5 * minute)) << run.log().toStdString();
  EXPECT_TRUE(run.log().contains(QStringLiteral("model file is corrupt"))) << run.log().toStdString();
  const auto popover = screen.openPopover();
  ASSERT_TRUE(popover) << run.log().toStdString();
  EXPECT_TRUE(waitForObject(
      *popover, [](const AccessibleNode& node) { return node.text().startsWith(QStringLiteral("Whisper: downloading")); },
      minute))
      << run.log().toStdString();
  shelf.release();

  const QString db = user.databasePath();
  EXPECT_TRUE(waitUntil(
      [&] {
        return queryValue(db, QStringLiteral("SELECT count(*) FROM segments WHERE meeting_id = '%1'").arg(meeting)) !=
                   QStringLiteral("0") &&
               queryValue(db, QStringLiteral("SELECT count(*) FROM pending_jobs WHERE meeting_id = '%1'").arg(meeting)) ==
                   QStringLiteral("0");
      },
      5 * minute))
      << run.log().toStdString();
  EXPECT_EQ(shelf.whisperRequests(), 2) << "fetched again once, not over and over";
  EXPECT_TRUE(screen.quitThroughPopover(run)) << run.log().toStdString();
}

}  // namespace
}  // namespace minutari::system_test
