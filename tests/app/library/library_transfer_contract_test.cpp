// The transfers over the real core: a generated recording is imported twice, both meetings go into one
// bundle, and the bundle brings them back once they were deleted.
#include "app/library/LibraryModel.h"
#include "app/library/LibraryReads.h"
#include "app/library/LibraryTransfer.h"
#include "app/recording/RecordingController.h"
#include "tests/app/library/ScriptedTransferDialogs.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

namespace minutari::app {
namespace {

TEST(LibraryTransferOnRealCore, ImportedRecordingsTravelThroughABundleAndBack) {
  QTemporaryDir home;
  QTemporaryDir files;
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  // The queued transcriptions look for their speech model on this machine only, and find none.
  qputenv("MINUTARI_MODEL_BASE_URL", "http://127.0.0.1:9");
  const QString recording = files.filePath(QStringLiteral("Team sync.wav"));
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                                          QStringLiteral("-i"), QStringLiteral("sine=frequency=300:sample_rate=44100:duration=3"),
                                          QStringLiteral("-ac"), QStringLiteral("2"), recording});
  ASSERT_TRUE(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);

  LibraryModel model;
  model.list().setShowAllStatuses(true);
  RecordingController controller;
  test::ScriptedTransferDialogs dialogs;
  QStringList revealed;
  LibraryTransfer transfer(model, controller, dialogs, [&](const QString& path, RevealAnswer answer) {
    revealed.append(path);
    answer(true);
  });

  dialogs.recording = recording;
  QStringList imported;
  for (int round = 0; round < 2; ++round) {
    const std::optional<QString> before = model.list().selectedMeetingID();
    transfer.importRecording();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return model.list().selectedMeetingID() != before || !dialogs.alerts.empty(); }, 60000));
    ASSERT_TRUE(model.list().selectedMeetingID());
    imported.append(*model.list().selectedMeetingID());
    // Without a speech model the core may refuse the transcription; the meeting is imported all the same.
    for (const auto& alert : dialogs.alerts) EXPECT_EQ(alert.title, QStringLiteral("Transcription not started"));
    dialogs.alerts.clear();
  }
  const std::optional<Meeting> meeting = fetchMeeting(imported.first());
  ASSERT_TRUE(meeting);
  EXPECT_EQ(meeting->title, QStringLiteral("Team sync"));
  EXPECT_EQ(meeting->durationSecs, 3);
  EXPECT_EQ(transfer.status().exportStatus(), std::nullopt);

  const QString bundle = files.filePath(QStringLiteral("both.mnut"));
  dialogs.destination = bundle;
  transfer.exportBundle(imported);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !revealed.isEmpty() || !dialogs.alerts.empty(); }, 60000));
  ASSERT_TRUE(dialogs.alerts.empty()) << dialogs.alerts.front().text.toStdString();
  EXPECT_EQ(dialogs.proposed, QStringLiteral("Meetings (2).mnut"));
  EXPECT_EQ(revealed, QStringList{bundle});
  EXPECT_GT(QFile(bundle).size(), 0);

  QThreadPool::globalInstance()->waitForDone();
  for (const QString& id : imported) model.deleteMeeting(id);
  EXPECT_TRUE(model.list().meetings().isEmpty());
  dialogs.bundle = bundle;
  transfer.importBundle();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.alerts.empty(); }, 60000));
  EXPECT_EQ(dialogs.alerts.front().title, QStringLiteral("Import complete"));
  EXPECT_EQ(dialogs.alerts.front().text, QStringLiteral("Restored 2 meetings."));
  EXPECT_EQ(model.list().meetings().size(), 2);
}

}  // namespace
}  // namespace minutari::app
