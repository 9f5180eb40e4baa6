// The application killed in the middle of a recording, as a crash or a power cut ends it: the next start
// marks the meeting failed, keeps the audio written until then, and leaves the rest of the library as it
// was. The next start records a meeting: until the library window loads the library at start-up, a
// recording is what opens the database, and with it its repair.
#include "tests/app/support/QtPrinting.h"
#include "tests/system/LibraryFiles.h"
#include "tests/system/UserSession.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace minutari::system_test {
namespace {

TEST(CrashRecovery, KilledRecordingIsMarkedAbandonedAtTheNextStartAndNothingElseChanges) {
  UserSession user;
  // A meeting that was saved before: it must come through unchanged.
  ASSERT_EQ(recordShortMeeting(user), QString());
  ASSERT_EQ(queryRows(user.databasePath(), QStringLiteral("SELECT status FROM meetings")), QStringList{QStringLiteral("done")});
  const QStringList before = librarySnapshot(user.libraryDir());

  QString crashed;
  {
    MinutariRun recording(user, quietStart() << QStringLiteral("MNUTA_AUTO_BOTH_TEST=120"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          crashed = queryValue(user.databasePath(), QStringLiteral("SELECT id FROM meetings WHERE status = 'recording'"))
                        .value_or(QString());
          return !crashed.isEmpty() || !recording.running();
        },
        60000))
        << recording.log().toStdString();
    ASSERT_FALSE(crashed.isEmpty()) << recording.log().toStdString();
    QTest::qWait(5000);
    ASSERT_TRUE(recording.running()) << recording.log().toStdString();
    recording.kill();
  }
  const QString mic = user.audioDir() + QStringLiteral("/%1.mic.wav").arg(crashed);
  const QString sys = user.audioDir() + QStringLiteral("/%1.sys.wav").arg(crashed);
  ASSERT_TRUE(QFile::exists(mic));
  ASSERT_TRUE(QFile::exists(sys));

  // The user records the next meeting; the database, opened for it, repairs what the crash left.
  ASSERT_EQ(recordShortMeeting(user), QString());
  EXPECT_EQ(queryValue(user.databasePath(), QStringLiteral("SELECT status || ' / ' || error FROM meetings WHERE id = '%1'").arg(crashed)),
            QStringLiteral("failed / abandoned (app restart)"));
  const QStringList next = queryRows(
      user.databasePath(), QStringLiteral("SELECT id, mic_path, sys_path FROM meetings WHERE status = 'done' ORDER BY started_at DESC LIMIT 1"));
  ASSERT_EQ(next.size(), 1);
  // The next meeting's rows, tracks and what is made from them (playback copies, peaks) are new.
  QStringList leaveOut{crashed};
  for (const QString& column : next.front().split(QStringLiteral(" | "))) {
    leaveOut.append(QFileInfo(column).fileName().section(QLatin1Char('.'), 0, 0));
  }
  EXPECT_EQ(integrityCheck(user.databasePath()), QStringLiteral("ok"));
  // Both tracks hold the five seconds they had recorded when the process died, give or take what was
  // still in the buffers.
  for (const QString& track : {mic, sys}) {
    const double seconds = decodedSeconds(track);
    EXPECT_GT(seconds, 3.0) << track.toStdString();
    EXPECT_LT(seconds, 30.0) << track.toStdString();
  }
  EXPECT_EQ(librarySnapshot(user.libraryDir(), leaveOut), before);
}

}  // namespace
}  // namespace minutari::system_test
