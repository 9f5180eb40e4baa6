// A call the application detects and records by itself (the meeting application set to record
// automatically, its window recorded too), ended from outside the way a crash, a kill, a logout or a closed
// terminal ends it. Whatever ended it, the next start has the meeting in the library: listed done, both
// tracks as long as the audio that had reached the disk, the window video there and playable, and its
// transcript made without the user asking; the database stays sound. Work cut short after the recording (a transcription, a
// summary request) is taken up again by the next start, without the user.
#include "tests/app/testing/NotificationBus.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/support/chat_server.hpp"
#include "tests/support/gate.hpp"
#include "tests/system/Conversation.h"
#include "tests/system/LibraryFiles.h"
#include "tests/system/ModelShelf.h"
#include "tests/system/UserSession.h"
#include "tests/system/ZoomCall.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <memory>

namespace minutari::system_test {
namespace {

constexpr int minute = 60'000;

// A user whose library records Zoom's calls by itself, window included; `settings` and `environment` add to
// the settings file and to every start's environment. With `stockedFrom`, the library holds that shelf's
// models from the start, as for a user who fetched them before.
class AutoRecordingUser {
 public:
  explicit AutoRecordingUser(QJsonObject settings = {}, QStringList environment = {},
                             const ModelShelf* stockedFrom = nullptr)
      : environment_(std::move(environment)) {
    EXPECT_TRUE(desktop.startServer(QStringLiteral("body actions sound")));
    QDir().mkpath(user.libraryDir());
    if (stockedFrom != nullptr) stockedFrom->stock(user.libraryDir());
    settings.insert(QStringLiteral("onboarding_complete"), true);
    settings.insert(QStringLiteral("record_window"), true);
    QFile file(user.libraryDir() + QStringLiteral("/settings.json"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(settings).toJson());
    file.close();
    // The first start makes the library; the detection list is then switched as the settings would.
    auto first = start();
    EXPECT_TRUE(first->running()) << first->log().toStdString();
    first.reset();
    queryRows(user.databasePath(), QStringLiteral("UPDATE meeting_apps SET auto_record = 1 WHERE bundle_id = 'us.zoom.Zoom'"));
  }

  // Started, and no further.
  std::unique_ptr<MinutariRun> launch() {
    return std::make_unique<MinutariRun>(
        user, QStringList{QStringLiteral("DBUS_SESSION_BUS_ADDRESS=") + desktop.address()} + environment_);
  }

  // Started and past its start-up (the detector runs), or ended early.
  std::unique_ptr<MinutariRun> start() {
    auto run = launch();
    EXPECT_TRUE(waitUntil([&] { return run->log().contains(QStringLiteral("detector started")) || !run->running(); }, minute))
        << run->log().toStdString();
    return run;
  }

  QString db() const { return user.databasePath(); }

  UserSession user;
  test::NotificationBus desktop;

 private:
  QStringList environment_;
};

// A user whose transcriptions run on the shelf's models, already in the library.
class TranscribingUser : public AutoRecordingUser {
 public:
  explicit TranscribingUser(const ModelShelf& shelf)
      : AutoRecordingUser(ModelShelf::transcribingSettings(), {shelf.fetchingHere()}, &shelf) {}
};

// The meeting being recorded once both tracks and the window video have a few seconds in them; the video is
// waited for by its frames, which a loaded machine writes more slowly than audio.
QString recordingUnderWay(AutoRecordingUser& person, MinutariRun& app) {
  QString meeting;
  EXPECT_TRUE(waitUntil(
      [&] {
        meeting = queryValue(person.db(), QStringLiteral("SELECT id FROM meetings WHERE status = 'recording'")).value_or(QString());
        return !meeting.isEmpty() || !app.running();
      },
      2 * minute))
      << app.log().toStdString();
  if (meeting.isEmpty()) return {};
  const QString mic = meetingField(person.db(), meeting, QStringLiteral("mic_path"));
  const QString sys = meetingField(person.db(), meeting, QStringLiteral("sys_path"));
  EXPECT_TRUE(waitUntil(
      [&] {
        const QString video = meetingField(person.db(), meeting, QStringLiteral("window_path"));
        return wavSeconds(mic) >= 4.0 && wavSeconds(sys) >= 4.0 && video != QStringLiteral("NULL") &&
               decodedVideoFrames(video) > 10;
      },
      2 * minute))
      << app.log().toStdString();
  return meeting;
}

struct Written {
  double mic = 0.0;
  double sys = 0.0;
  // How far the recording had got, as it kept beside its tracks; 0 when it kept nothing.
  double until = 0.0;
};

// What the live tracks hold on disk.
Written writtenSoFar(const QString& db, const QString& meeting) {
  const QString mic = meetingField(db, meeting, QStringLiteral("mic_path"));
  QFile until(QFileInfo(mic).dir().filePath(meeting + QStringLiteral(".until")));
  return {wavSeconds(mic), wavSeconds(meetingField(db, meeting, QStringLiteral("sys_path"))),
          until.open(QIODevice::ReadOnly) ? until.readAll().trimmed().toDouble() : 0.0};
}

void expectSaved(const AutoRecordingUser& person, const QString& meeting, const Written& written, double slack) {
  EXPECT_EQ(meetingField(person.db(), meeting, QStringLiteral("status")), QStringLiteral("done"));
  const QString mic = meetingField(person.db(), meeting, QStringLiteral("mic_path"));
  const QString sys = meetingField(person.db(), meeting, QStringLiteral("sys_path"));
  EXPECT_TRUE(mic.endsWith(QStringLiteral(".mic.opus"))) << mic.toStdString();
  EXPECT_NEAR(decodedSeconds(mic), written.mic, slack) << mic.toStdString();
  EXPECT_NEAR(decodedSeconds(sys), written.sys, slack) << sys.toStdString();
  const QString video = meetingField(person.db(), meeting, QStringLiteral("window_path"));
  EXPECT_GT(decodedVideoFrames(video), 10) << video.toStdString();
  EXPECT_EQ(queryRows(person.db(), QStringLiteral("SELECT count(*) FROM meetings WHERE status = 'done'")), QStringList{QStringLiteral("1")});
  // Nothing of the live recording is left behind.
  EXPECT_TRUE(QDir(person.user.audioDir()).entryList({QStringLiteral("*.wav")}, QDir::Files).isEmpty())
      << QDir(person.user.audioDir()).entryList().join(QLatin1Char(' ')).toStdString();
  EXPECT_EQ(integrityCheck(person.db()), QStringLiteral("ok"));
}

// "<speaker> | <text>" of each stored segment of the meeting, in order.
QStringList transcriptOf(const QString& db, const QString& meeting) {
  return queryRows(db, QStringLiteral("SELECT speaker, text FROM segments WHERE meeting_id = '%1' ORDER BY start_ms").arg(meeting));
}

// The call's speech, as the shelf's Whisper model reads any stretch of audio, in the meeting's transcript.
bool heardTheCall(const QStringList& transcript) {
  return std::ranges::any_of(transcript, [](const QString& row) { return row.endsWith(QStringLiteral(" | Hello world.")); });
}

// The next start of a transcribing user: the meeting's transcript made by itself.
void expectTranscribedAtNextStart(AutoRecordingUser& person, const QString& meeting) {
  auto next = person.start();
  EXPECT_TRUE(waitUntil([&] { return heardTheCall(transcriptOf(person.db(), meeting)) || !next->running(); }, 6 * minute))
      << transcriptOf(person.db(), meeting).join(QLatin1Char('\n')).toStdString() << next->log().toStdString();
}

// The next start recovers what a kill left and transcribes it.
void expectRecoveredAtNextStart(AutoRecordingUser& person, const QString& meeting, const Written& written) {
  expectTranscribedAtNextStart(person, meeting);
  // Exactly what was on disk: the tracks are made from the files as the kill left them, each as long as the
  // recording had got with silence where what the kill cut off was missing, noted from a second on.
  const double longer = std::max({written.mic, written.sys, written.until});
  expectSaved(person, meeting, {longer, longer}, 0.05);
  const QString note =
      queryValue(person.db(), QStringLiteral("SELECT recovery_note FROM meeting_notes WHERE meeting_id = '%1'").arg(meeting))
          .value_or(QString());
  EXPECT_TRUE(note.endsWith(QStringLiteral("Recovered after Minutari stopped during the recording"))) << note.toStdString();
  const double shortBy = longer - std::min(written.mic, written.sys);
  if (std::abs(shortBy - 1.0) > 0.05) {
    EXPECT_EQ(note.contains(QStringLiteral(" paused from ")), shortBy > 1.0) << shortBy << ": " << note.toStdString();
  }
}

// A call recorded for a few seconds, then the application killed: the meeting, and what its tracks held on
// disk after the kill. An empty meeting when the recording never got under way.
std::pair<QString, Written> killedRecording(AutoRecordingUser& person, const QString& speech) {
  auto app = person.start();
  ZoomCall call(speech);
  const QString meeting = recordingUnderWay(person, *app);
  app->kill();
  EXPECT_FALSE(meeting.isEmpty()) << app->log().toStdString();
  if (meeting.isEmpty()) return {};
  // Nothing changes the row after the kill: this is how the kill found the meeting.
  EXPECT_EQ(meetingField(person.db(), meeting, QStringLiteral("status")), QStringLiteral("recording")) << app->log().toStdString();
  return {meeting, writtenSoFar(person.db(), meeting)};
}

// Each call plays two voices taking turns, which the shelf's models transcribe.
class CrashRecovery : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(speech.isEmpty()); }

  QTemporaryDir scratch;
  const QString speech = conversation(scratch);
  ModelShelf shelf;
};

TEST_F(CrashRecovery, KilledRecordingIsSavedAtTheNextStart) {
  TranscribingUser person(shelf);
  const auto [meeting, written] = killedRecording(person, speech);
  ASSERT_FALSE(meeting.isEmpty());
  expectRecoveredAtNextStart(person, meeting, written);
}

// A second kill while the first one's recording is being recovered loses nothing either.
TEST_F(CrashRecovery, KillDuringTheRecoveryIsRecoveredAtTheStartAfter) {
  TranscribingUser person(shelf);
  const auto [meeting, written] = killedRecording(person, speech);
  ASSERT_FALSE(meeting.isEmpty());
  {
    auto recovering = person.launch();
    ASSERT_TRUE(waitUntil([&] { return recovering->log().contains(QStringLiteral("recovering 1 unfinished recording")) ||
                                       !recovering->running(); },
                          minute))
        << recovering->log().toStdString();
    recovering->kill();
  }
  expectRecoveredAtNextStart(person, meeting, written);
}

// A logout or shutdown (SIGTERM) or a closed terminal (SIGHUP): the application stops the recording the
// normal way, saves it and exits by itself.
TEST_F(CrashRecovery, TerminationSignalSavesTheRecordingBeforeExiting) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TranscribingUser person(shelf);
    auto app = person.start();
    ZoomCall call(speech);
    const QString meeting = recordingUnderWay(person, *app);
    ASSERT_FALSE(meeting.isEmpty()) << app->log().toStdString();
    const Written before = writtenSoFar(person.db(), meeting);
    app->signal(signal);
    ASSERT_TRUE(app->waitForExit(2 * minute)) << app->log().toStdString();
    EXPECT_EQ(app->exitCode(), 0) << app->log().toStdString();
    EXPECT_GE(decodedSeconds(meetingField(person.db(), meeting, QStringLiteral("sys_path"))), before.sys - 0.2);
    EXPECT_GE(decodedSeconds(meetingField(person.db(), meeting, QStringLiteral("mic_path"))), before.mic - 0.2);
    // Saved the normal way: up to the stop, not only what was on disk at the signal.
    const Written saved{decodedSeconds(meetingField(person.db(), meeting, QStringLiteral("mic_path"))),
                        decodedSeconds(meetingField(person.db(), meeting, QStringLiteral("sys_path")))};
    expectSaved(person, meeting, saved, 0.05);
    // The transcription it left queued is made by the next start.
    expectTranscribedAtNextStart(person, meeting);
  }
}

// Settings that send a recording on to the models a ModelShelf serves and its summary to `chat`.
QJsonObject processedBy(const test::ChatServer& chat) {
  QJsonObject settings = ModelShelf::transcribingSettings();
  settings.insert(QStringLiteral("summary_backend"), QStringLiteral("local-server"));
  settings.insert(QStringLiteral("local_server_url"), QString::fromStdString(chat.base_url() + "/v1"));
  settings.insert(QStringLiteral("local_server_model"), QStringLiteral("test-model"));
  return settings;
}

// Opens the gate when the test ends however it ends, so that a reply still waiting there lets its server stop.
struct OpenedAtTheEnd {
  std::shared_ptr<test::Gate> gate = std::make_shared<test::Gate>();
  ~OpenedAtTheEnd() { gate->open(); }
};

// A recorded call whose processing is cut short twice: first while its transcription, both tracks
// recognised, waits for the speaker model it needs last; then while its summary request is open. Each
// next start takes the work up by itself, and nothing is lost or done twice.
TEST_F(CrashRecovery, KillsDuringTheTranscriptionAndTheSummaryAreResumedByTheNextStarts) {
  shelf.holdSpeakerModel();
  test::ChatServer chat;
  const OpenedAtTheEnd summaryAnswer;
  chat.answer({.body = test::ChatServer::completion(
                   R"({"title": "Launch planning", "summary": "The team went through the launch checklist.",)"
                   R"( "action_points": [], "speakers": [], "tags": [], "folder": ""})"),
               .hang = summaryAnswer.gate});
  AutoRecordingUser person(processedBy(chat), {shelf.fetchingHere()});
  QString meeting;
  {
    auto app = person.start();
    ZoomCall call(speech);
    meeting = recordingUnderWay(person, *app);
    ASSERT_FALSE(meeting.isEmpty());
    call.end();
    ASSERT_TRUE(waitUntil([&] { return app->log().contains(QStringLiteral("whisper sys:")) || !app->running(); }, 6 * minute))
        << app->log().toStdString();
    app->kill();
  }
  const auto rows = [&](const QString& table) {
    return queryValue(person.db(), QStringLiteral("SELECT count(*) FROM %1 WHERE meeting_id = '%2'").arg(table, meeting))
        .value_or(QString());
  };
  const auto summary = [&] {
    return queryValue(person.db(), QStringLiteral("SELECT coalesce(summary, '') FROM meetings WHERE id = '%1'").arg(meeting))
        .value_or(QString());
  };
  // Nothing of the transcript stored; the transcription kept as work to resume.
  EXPECT_EQ(meetingField(person.db(), meeting, QStringLiteral("status")), QStringLiteral("done"));
  EXPECT_EQ(rows(QStringLiteral("segments")), QStringLiteral("0"));
  EXPECT_EQ(queryRows(person.db(), QStringLiteral("SELECT kind FROM pending_jobs WHERE meeting_id = '%1'").arg(meeting)),
            QStringList{QStringLiteral("transcribe")});
  EXPECT_EQ(integrityCheck(person.db()), QStringLiteral("ok"));

  shelf.release();
  {
    auto app = person.start();
    ASSERT_TRUE(waitUntil([&] { return !chat.requests().empty() || !app->running(); }, 6 * minute)) << app->log().toStdString();
    EXPECT_TRUE(app->log().contains(QStringLiteral("resumed interrupted transcribe: meeting=") + meeting)) << app->log().toStdString();
    app->kill();
  }
  const QStringList segments = transcriptOf(person.db(), meeting);
  EXPECT_TRUE(segments.contains(QStringLiteral("Speaker 1 | Hello world."))) << segments.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(summary(), QString());
  EXPECT_EQ(rows(QStringLiteral("pending_jobs")), QStringLiteral("1"));
  EXPECT_EQ(integrityCheck(person.db()), QStringLiteral("ok"));

  summaryAnswer.gate->open();
  {
    auto app = person.start();
    EXPECT_TRUE(waitUntil([&] { return !summary().isEmpty(); }, 6 * minute)) << app->log().toStdString();
    EXPECT_TRUE(waitUntil([&] { return rows(QStringLiteral("pending_jobs")) == QStringLiteral("0"); }, minute))
        << app->log().toStdString();
  }
  EXPECT_EQ(summary(), QStringLiteral("The team went through the launch checklist."));
  // The transcript made once, kept as it was.
  EXPECT_EQ(transcriptOf(person.db(), meeting), segments);
  // The summary asked of the transcript twice: the request cut short and the one after the restart.
  int summaries = 0;
  for (const auto& request : chat.requests()) {
    if (request.body.find("You are a meeting summarizer") == std::string::npos) continue;
    ++summaries;
    EXPECT_NE(request.body.find("Hello world."), std::string::npos);
  }
  EXPECT_EQ(summaries, 2);
  EXPECT_EQ(integrityCheck(person.db()), QStringLiteral("ok"));
}

}  // namespace
}  // namespace minutari::system_test
