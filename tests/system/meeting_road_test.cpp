// One meeting as a user has it, the application driven only from outside: a conferencing application (pacat
// under Zoom's name, speech into the speakers and input from a microphone of its own, with a window) starts a
// call; the application asks through a desktop notification, the user answers "Record"; the call ends; the
// application finalises the tracks, fetches the models from the model host, transcribes, separates the
// speakers and summarises through the chat server; the library then holds the meeting. It goes out as an MP3
// file and a bundle, the bundle comes back in, and started again the application keeps all of it.
#include "app/core/CoreValues.h"
#include "app/library/LibraryModel.h"
#include "app/library/LibraryTransfer.h"
#include "app/recording/RecordingController.h"
#include "tests/app/library/ScriptedTransferDialogs.h"
#include "tests/app/support/MeetingAppStream.h"
#include "tests/app/support/NotificationBus.h"
#include "tests/app/support/QtPrinting.h"
#include "tests/app/support/TestWindow.h"
#include "tests/support/chat_server.hpp"
#include "tests/support/pulse_fixtures.hpp"
#include "tests/system/Conversation.h"
#include "tests/system/LibraryFiles.h"
#include "tests/system/ModelShelf.h"
#include "tests/system/UserSession.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace minutari::system_test {
namespace {

// Generous for a loaded machine: the worker decodes, recognises and separates on two cores beside other tests.
constexpr int minute = 60'000;

// What the library holds of a meeting apart from its identifier and files: its row, its segments and its
// action points.
QStringList meetingContent(const UserSession& user, const QString& id) {
  const QString db = user.databasePath();
  return queryRows(db, QStringLiteral("SELECT status, title, app_name, window_title, summary, summary_source, started_at, "
                                      "ended_at FROM meetings WHERE id = '%1'").arg(id)) +
         queryRows(db, QStringLiteral("SELECT start_ms, end_ms, speaker, text FROM segments WHERE meeting_id = '%1' "
                                      "ORDER BY start_ms, speaker").arg(id)) +
         queryRows(db, QStringLiteral("SELECT text, assignee, done FROM action_points WHERE meeting_id = '%1'").arg(id));
}

// The meeting written to an MP3 file and to a bundle, and the bundle brought back in as a second meeting,
// by the library's own export and import run in this process on the user's library while the application
// is not running: the library window offers no way to them from outside. The imported meeting's identifier.
QString exportAndImport(const UserSession& user, const QString& meeting, const QTemporaryDir& scratch) {
  qputenv("XDG_DATA_HOME", QDir(user.home()).filePath(QStringLiteral("data")).toUtf8());
  const QString mp3 = scratch.filePath(QStringLiteral("meeting.mp3"));
  const app::CoreOutcome mp3Export = app::takeResult(ffi::export_meeting_mp3(meeting.toStdString(), mp3.toStdString()));
  EXPECT_TRUE(mp3Export.ok) << mp3Export.message.toStdString();
  EXPECT_GT(decodedSeconds(mp3), 6.0);

  app::LibraryModel model;
  app::RecordingController controller;
  app::test::ScriptedTransferDialogs dialogs;
  dialogs.destination = scratch.filePath(QStringLiteral("meeting.mnut"));
  dialogs.bundle = dialogs.destination;
  QString revealed;
  app::LibraryTransfer transfer(model, controller, dialogs, [&](const QString& path) { revealed = path; });
  transfer.exportBundle({meeting});
  if (!QTest::qWaitFor([&] { return !revealed.isEmpty() || !dialogs.alerts.empty(); }, minute) || revealed.isEmpty()) {
    ADD_FAILURE() << "the bundle was not written: " << (dialogs.alerts.empty() ? "" : dialogs.alerts.front().text.toStdString());
    return {};
  }
  transfer.importBundle();
  if (!QTest::qWaitFor([&] { return !dialogs.alerts.empty(); }, minute)) return {};
  EXPECT_EQ(dialogs.alerts.front().title + QStringLiteral(": ") + dialogs.alerts.front().text,
            QStringLiteral("Import complete: Restored 1 meeting."));
  return queryValue(user.databasePath(), QStringLiteral("SELECT id FROM meetings WHERE id <> '%1'").arg(meeting)).value_or(QString());
}

TEST(MeetingRoad, DetectedCallIsRecordedTranscribedSummarisedAndKeptAcrossARestart) {
  QElapsedTimer road;
  road.start();
  ModelShelf shelf;
  test::ChatServer chat;
  chat.answer({.body = test::ChatServer::completion(
                   R"({"title": "Launch planning", "summary": "The team went through the launch checklist.",)"
                   R"( "action_points": [{"text": "Review the release notes"}], "speakers": [],)"
                   R"( "tags": ["Launch"], "folder": "Projects"})")});
  UserSession user;
  const test::PulseModule callInput({"module-null-source", "source_name=call_in"});
  test::NotificationBus desktop;
  ASSERT_TRUE(desktop.startServer(QStringLiteral("body actions sound")));
  QTemporaryDir scratch;
  const QString speech = conversation(scratch);
  ASSERT_FALSE(speech.isEmpty());

  ASSERT_TRUE(QDir().mkpath(user.libraryDir()));
  QFile settings(user.libraryDir() + QStringLiteral("/settings.json"));
  ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
  settings.write(QJsonDocument(QJsonObject{
                                   {QStringLiteral("onboarding_complete"), true},
                                   {QStringLiteral("record_window"), true},
                                   {QStringLiteral("summary_backend"), QStringLiteral("local-server")},
                                   {QStringLiteral("local_server_url"), QString::fromStdString(chat.base_url() + "/v1")},
                                   {QStringLiteral("local_server_model"), QStringLiteral("test-model")},
                                   {QStringLiteral("whisper_model"), QString::fromLatin1(ModelShelf::whisperSetting())},
                                   {QStringLiteral("diarization_model"), QString::fromLatin1(ModelShelf::speakerSetting())},
                               })
                     .toJson());
  settings.close();
  const QStringList desktopSession{QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + desktop.address(),
                                   QStringLiteral("MINUTARI_MODEL_BASE_URL=") + QString::fromStdString(shelf.baseUrl())};

  const qint64 prepared = road.elapsed();
  auto app = std::make_unique<MinutariRun>(user, desktopSession);
  ASSERT_TRUE(waitUntil([&] { return app->log().contains(QStringLiteral("detector started")) || !app->running(); }, minute))
      << app->log().toStdString();
  ASSERT_TRUE(app->running()) << app->log().toStdString();

  const qint64 started = road.elapsed();
  // The call: the application takes its microphone and plays the other side, and shows its meeting window.
  test::MeetingAppStream microphone(QStringLiteral("zoom"), {QStringLiteral("--record"), QStringLiteral("--device=call_in")});
  test::MeetingAppStream otherSide(QStringLiteral("zoom"), conversationPlayback(speech));
  const QString windowTitle = QStringLiteral("Zoom Meeting - Weekly planning");
  app::TestWindow window(windowTitle, 480, 320,
                         {QStringLiteral("--pid=%1").arg(otherSide.pid()), QStringLiteral("--animate"), QStringLiteral("--raise")});
  ASSERT_NE(window.id(), 0U);

  // The prompt, answered "Record".
  uint promptId = 0;
  ASSERT_TRUE(waitUntil(
      [&] {
        // The daemon answers a new notification with the next id, a replacement with the id it replaces.
        uint lastId = 0;
        for (const QVariantList& note : desktop.calls(QStringLiteral("Notify"))) {
          const uint replaces = note.value(1).toUInt();
          const uint id = replaces != 0 ? replaces : ++lastId;
          if (note.value(3).toString() == QStringLiteral("Record meeting in Zoom?")) promptId = id;
        }
        return promptId != 0;
      },
      minute))
      << app->log().toStdString();
  desktop.invokeAction(promptId, QStringLiteral("Record"));

  QString meeting;
  ASSERT_TRUE(waitUntil(
      [&] {
        meeting = queryValue(user.databasePath(), QStringLiteral("SELECT id FROM meetings WHERE status = 'recording'")).value_or(QString());
        return !meeting.isEmpty();
      },
      minute))
      << app->log().toStdString();
  const qint64 recording = road.elapsed();
  // Unanswered, the prompt would start the recording too, after a while.
  EXPECT_TRUE(app->log().contains(QStringLiteral("user chose Record for us.zoom.Zoom"))) << app->log().toStdString();
  const QString systemTrack = meetingField(user.databasePath(), meeting, QStringLiteral("sys_path"));
  ASSERT_TRUE(waitUntil([&] { return wavSeconds(systemTrack) >= 8.0; }, 2 * minute)) << app->log().toStdString();

  // The call ends.
  otherSide.stop();
  microphone.stop();
  ASSERT_TRUE(waitUntil([&] { return meetingField(user.databasePath(), meeting, QStringLiteral("status")) != QStringLiteral("recording"); },
                        minute))
      << app->log().toStdString();
  const qint64 ended = road.elapsed();
  window.close();
  ASSERT_TRUE(waitUntil(
      [&] {
        return meetingField(user.databasePath(), meeting, QStringLiteral("status")) == QStringLiteral("done") &&
               !meetingField(user.databasePath(), meeting, QStringLiteral("summary")).isEmpty() &&
               meetingField(user.databasePath(), meeting, QStringLiteral("summary")) != QStringLiteral("NULL");
      },
      6 * minute))
      << app->log().toStdString();
  const qint64 summarised = road.elapsed();

  EXPECT_EQ(meetingField(user.databasePath(), meeting, QStringLiteral("app_bundle_id || ' / ' || app_name || ' / ' || window_title")),
            QStringLiteral("us.zoom.Zoom / Zoom / ") + windowTitle);
  EXPECT_EQ(meetingField(user.databasePath(), meeting, QStringLiteral("summary")), QStringLiteral("The team went through the launch checklist."));
  EXPECT_EQ(queryRows(user.databasePath(), QStringLiteral("SELECT text FROM action_points WHERE meeting_id = '%1'").arg(meeting)),
            QStringList{QStringLiteral("Review the release notes")});
  const QStringList segments = queryRows(
      user.databasePath(), QStringLiteral("SELECT speaker, text FROM segments WHERE meeting_id = '%1' ORDER BY start_ms").arg(meeting));
  EXPECT_TRUE(segments.contains(QStringLiteral("Speaker 1 | Hello world."))) << segments.join(QLatin1Char('\n')).toStdString();
  // The summary was asked of the transcript the worker made.
  ASSERT_FALSE(chat.requests().empty());
  EXPECT_NE(chat.requests().front().body.find("Hello world."), std::string::npos);
  const QString video = meetingField(user.databasePath(), meeting, QStringLiteral("window_path"));
  EXPECT_TRUE(QFileInfo(video).isFile()) << video.toStdString();
  EXPECT_TRUE(hasVideoStream(video)) << video.toStdString();
  for (const QString& track : {QStringLiteral("mic_path"), QStringLiteral("sys_path")}) {
    const QString path = meetingField(user.databasePath(), meeting, track);
    EXPECT_TRUE(path.endsWith(QStringLiteral(".opus"))) << path.toStdString();
    EXPECT_GT(decodedSeconds(path), 6.0) << path.toStdString();
  }
  EXPECT_GE(shelf.downloads(), 4);

  // Quit (the application runs no clean-up, so the process just ends).
  app.reset();
  const QString copy = exportAndImport(user, meeting, scratch);
  ASSERT_FALSE(copy.isEmpty());
  EXPECT_EQ(meetingContent(user, copy), meetingContent(user, meeting));
  EXPECT_TRUE(hasVideoStream(meetingField(user.databasePath(), copy, QStringLiteral("window_path"))));

  // Started again, the application keeps both meetings as they are.
  const QStringList library = librarySnapshot(user.libraryDir());
  app = std::make_unique<MinutariRun>(user, desktopSession);
  ASSERT_TRUE(waitUntil([&] { return app->log().contains(QStringLiteral("detector started")) || !app->running(); }, minute))
      << app->log().toStdString();
  EXPECT_TRUE(app->running()) << app->log().toStdString();
  app.reset();
  EXPECT_EQ(librarySnapshot(user.libraryDir()), library);
  EXPECT_EQ(integrityCheck(user.databasePath()), QStringLiteral("ok"));
  EXPECT_EQ(queryRows(user.databasePath(), QStringLiteral("SELECT count(*) FROM meetings WHERE status = 'done'")),
            QStringList{QStringLiteral("2")});
  std::printf("meeting road (s): models and servers %.1f, start-up %.1f, call to recording %.1f, recording %.1f, "
              "finalising to summary %.1f, export, import and restart %.1f; whole %.1f\n",
              prepared / 1e3, (started - prepared) / 1e3, (recording - started) / 1e3, (ended - recording) / 1e3,
              (summarised - ended) / 1e3, (road.elapsed() - summarised) / 1e3, road.elapsed() / 1e3);
}

}  // namespace
}  // namespace minutari::system_test
