// One meeting as a user has it, the application driven only from outside: a conferencing application (pacat
// under Zoom's name, speech into the speakers and input from a microphone of its own, with a window) starts a
// call; the application asks through a desktop notification, the user answers "Record"; the call ends; the
// application finalises the tracks, fetches the models from the model host, transcribes, separates the
// speakers and summarises through the chat server; the library then holds the meeting. In the library window
// the user sends it out as a file of its own and as a bundle, brings the bundle back in, tags it, searches,
// reads its transcript, bookmarks a row of it and finds the bookmark in the sidebar's bookmarks;
// started again, the application keeps all of it.
#include "tests/app/testing/DesktopFileManager.h"
#include "tests/app/testing/MeetingAppStream.h"
#include "tests/app/testing/NotificationBus.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/app/testing/TestWindow.h"
#include "tests/support/chat_server.hpp"
#include "tests/support/pulse_fixtures.hpp"
#include "tests/system/AccessibilityBus.h"
#include "tests/system/Conversation.h"
#include "tests/system/LibraryExport.h"
#include "tests/system/LibraryFiles.h"
#include "tests/system/LibraryImport.h"
#include "tests/system/ModelShelf.h"
#include "tests/system/ScreenUser.h"
#include "tests/system/UserSession.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <iostream>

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

// The showing objects below `root` for which `match` holds.
int countShown(const AccessibleNode& root, const std::function<bool(const AccessibleNode&)>& match) {
  int count = 0;
  root.walk([&](const AccessibleNode& node) { count += match(node) ? 1 : 0; });
  return count;
}

// A row read as `name`, or a meeting's row, which reads its title first and then its date and length.
std::function<bool(const AccessibleNode&)> listItemNamed(const QString& name) {
  return [name](const AccessibleNode& node) {
    return node.role() == QStringLiteral("list item") &&
           (node.name() == name || node.name().startsWith(name + QStringLiteral(", ")));
  };
}

// The sidebar's row `name` in `section`: its rows follow the section's header.
std::optional<AccessibleNode> sidebarRow(const AccessibleNode& library, const QString& section, const QString& name) {
  const auto sidebar = waitForObject(library, [](const AccessibleNode& node) { return node.name() == QStringLiteral("Sidebar"); }, minute);
  if (!sidebar) return std::nullopt;
  bool inSection = false;
  std::optional<AccessibleNode> row;
  sidebar->walk([&](const AccessibleNode& node) {
    if (node.name() == section) inSection = true;
    if (inSection && !row && node.name() == name) row = node;
  });
  return row;
}

// The application's windows and where the keyboard focus is, for a failure that follows keys.
std::string whereTheKeysWent(const ScreenUser& screen) {
  QStringList shown;
  for (const AccessibleNode& window : screen.application().windows()) {
    QString focus;
    window.walk([&](const AccessibleNode& node) {
      if (node.focused()) focus = QStringLiteral("%1 \"%2\" caret %3").arg(node.role(), node.name()).arg(node.caretOffset());
    });
    shown << QStringLiteral("%1 \"%2\"%3, focus: %4").arg(window.role(), window.name(), window.showing() ? QString() : QStringLiteral(" (hidden)"), focus);
  }
  return shown.join(QStringLiteral("; ")).toStdString();
}

// Focuses the control as a click into it does, once it shows.
std::optional<AccessibleNode> focusOn(const ScreenUser& screen, const QString& role, const QString& name) {
  const auto control = screen.waitFor(role, name);
  if (!control || !control->act(QStringLiteral("SetFocus")) || !waitUntil([&] { return control->focused(); }, minute)) return std::nullopt;
  return control;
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
  const AccessibilityBusAnnouncer accessibility(desktop.bus());
  ASSERT_TRUE(accessibility.running());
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
                                   shelf.fetchingHere()};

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
  std::optional<uint> prompt;
  ASSERT_TRUE(waitUntil([&] { return (prompt = desktop.idOf(QStringLiteral("Record meeting in Zoom?"))).has_value(); }, minute))
      << app->log().toStdString();
  desktop.invokeAction(*prompt, QStringLiteral("Record"));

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

  // In the library window: the meeting out as a file of its own (with its window's video, a movie) and as a
  // bundle, each shown in the file manager once written; the bundle back in as a second meeting.
  const ScreenUser screen(*app);
  ASSERT_TRUE(screen.ready()) << app->log().toStdString();
  const test::DesktopFileManager files(desktop.bus());
  ASSERT_TRUE(files.running());
  const auto library = screen.openLibrary();
  ASSERT_TRUE(library) << app->log().toStdString();
  const QString title = QStringLiteral("Launch planning");
  const QString movie = scratch.filePath(QStringLiteral("Launch planning.mp4"));
  ASSERT_TRUE(waitForObject(*library, listItemNamed(title), minute)) << app->log().toStdString();
  ASSERT_TRUE(exportFirstMeeting(screen, *library, movie)) << app->log().toStdString();
  ASSERT_TRUE(waitUntil([&] { return files.shownFiles().contains(movie); }, minute)) << app->log().toStdString();
  EXPECT_GT(decodedSeconds(movie), 6.0);
  EXPECT_TRUE(hasVideoStream(movie));
  const QString bundle = scratch.filePath(QStringLiteral("meeting.mnut"));
  ASSERT_TRUE(exportSelectedAsBundle(screen, *library, bundle)) << app->log().toStdString();
  ASSERT_TRUE(waitUntil([&] { return files.shownFiles().contains(bundle); }, minute)) << app->log().toStdString();
  const auto imported = importThroughLibrary(screen, QStringLiteral("Import Meeting Bundle…"), bundle);
  ASSERT_TRUE(imported) << app->log().toStdString();
  EXPECT_EQ(imported->title + QStringLiteral(": ") + imported->text, QStringLiteral("Import complete: Restored 1 meeting."));
  const QString copy =
      queryValue(user.databasePath(), QStringLiteral("SELECT id FROM meetings WHERE id <> '%1'").arg(meeting)).value_or(QString());
  ASSERT_FALSE(copy.isEmpty());
  EXPECT_EQ(meetingContent(user, copy), meetingContent(user, meeting));
  EXPECT_TRUE(hasVideoStream(meetingField(user.databasePath(), copy, QStringLiteral("window_path"))));
  EXPECT_TRUE(waitUntil([&] { return countShown(*library, listItemNamed(title)) == 2; }, minute));

  // A tag typed into the detail's tag field: stored for the meeting shown, shown on it and listed in the sidebar.
  ASSERT_TRUE(focusOn(screen, QStringLiteral("text"), QStringLiteral("Add tag…")));
  ASSERT_TRUE(typeText(QStringLiteral("Roadmap")));
  ASSERT_TRUE(pressKey(QStringLiteral("Return")));
  const QString taggedMeetings = QStringLiteral(
      "SELECT meeting_id FROM meeting_tags JOIN tags ON tags.id = tag_id WHERE tags.name = 'Roadmap'");
  EXPECT_TRUE(waitUntil([&] { return queryRows(user.databasePath(), taggedMeetings).size() == 1; }, minute));
  EXPECT_TRUE(screen.waitFor(QStringLiteral("push button"), QStringLiteral("Remove tag Roadmap")));
  EXPECT_TRUE(screen.waitFor(QStringLiteral("table cell"), QStringLiteral("Roadmap")));

  // A word of the transcript searched for: both meetings are found.
  ASSERT_TRUE(focusOn(screen, QStringLiteral("text"), QStringLiteral("Search meetings")));
  ASSERT_TRUE(typeText(QStringLiteral("world")));
  ASSERT_TRUE(pressKey(QStringLiteral("Return")));
  EXPECT_TRUE(waitUntil(
      [&] {
        return countShown(*library, [](const AccessibleNode& node) {
                 return node.role() == QStringLiteral("list item") && node.name().contains(QStringLiteral("world"), Qt::CaseInsensitive);
               }) >= 2;
      },
      minute));

  // The transcript read as a screen reader reads it, and its first row bookmarked with the keyboard alone:
  // the caret to the start, the row selected, the Menu key's "Bookmark". The bookmark is stored with the
  // row's words. Read-only, the transcript shows as a text with a caret.
  const auto transcript = focusOn(screen, QStringLiteral("text"), QStringLiteral("Transcript"));
  ASSERT_TRUE(transcript) << app->log().toStdString();
  const QString transcriptText = transcript->text();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[0:\\d\\d\\]  Speaker 1: Hello world\\.$"), QRegularExpression::MultilineOption)
                  .match(transcriptText)
                  .hasMatch())
      << transcriptText.toStdString();
  ASSERT_TRUE(pressAndSee(QStringLiteral("Control+Home"), [&] { return transcript->caretOffset() == 0; }));
  ASSERT_TRUE(pressAndSee(QStringLiteral("Shift+End"), [&] { return transcript->selectedText().contains(QStringLiteral("Hello world.")); }))
      << whereTheKeysWent(screen);
  ASSERT_TRUE(pressKey(QStringLiteral("Menu")));
  ASSERT_TRUE(screen.press(QStringLiteral("menu item"), QStringLiteral("Bookmark"))) << whereTheKeysWent(screen) << "\n" << app->log().toStdString();
  const QString firstWords =
      queryValue(user.databasePath(), QStringLiteral("SELECT text FROM segments WHERE meeting_id = '%1' ORDER BY start_ms LIMIT 1").arg(meeting))
          .value_or(QString());
  EXPECT_TRUE(waitUntil([&] { return queryRows(user.databasePath(), QStringLiteral("SELECT quote FROM bookmarks")) == QStringList{firstWords}; },
                        minute))
      << queryRows(user.databasePath(), QStringLiteral("SELECT quote FROM bookmarks")).join(QLatin1Char('\n')).toStdString();
  // Read back where the user finds it: a click on the Bookmarks section's "Unfiled", with the search still
  // showing, switches the list to the bookmarks, which show it by its words.
  const auto unfiledBookmarks = sidebarRow(*library, QStringLiteral("Bookmarks"), QStringLiteral("Unfiled"));
  ASSERT_TRUE(unfiledBookmarks && unfiledBookmarks->click()) << app->log().toStdString();
  const auto bookmarks = screen.waitFor(QStringLiteral("list"), QStringLiteral("Bookmarks"));
  ASSERT_TRUE(bookmarks) << "lists: " << namesOf(*library, QStringLiteral("list")).join(QLatin1Char(',')).toStdString()
                         << " row selected: " << unfiledBookmarks->selected() << " at " << QDebug::toString(unfiledBookmarks->extents()).toStdString()
                         << " of " << QDebug::toString(library->extents()).toStdString() << " role " << unfiledBookmarks->role().toStdString();
  EXPECT_TRUE(waitForObject(*bookmarks, listItemNamed(firstWords), minute)) << namesOf(*bookmarks, QStringLiteral("list item")).join(QLatin1Char('\n')).toStdString();
  ASSERT_TRUE(screen.quitThroughPopover(*app)) << app->log().toStdString();

  // Started again, the application keeps both meetings as they are.
  const QStringList kept = librarySnapshot(user.libraryDir());
  app = std::make_unique<MinutariRun>(user, desktopSession);
  ASSERT_TRUE(waitUntil([&] { return app->log().contains(QStringLiteral("detector started")) || !app->running(); }, minute))
      << app->log().toStdString();
  EXPECT_TRUE(app->running()) << app->log().toStdString();
  app.reset();
  EXPECT_EQ(librarySnapshot(user.libraryDir()), kept);
  EXPECT_EQ(integrityCheck(user.databasePath()), QStringLiteral("ok"));
  EXPECT_EQ(queryRows(user.databasePath(), QStringLiteral("SELECT count(*) FROM meetings WHERE status = 'done'")),
            QStringList{QStringLiteral("2")});
  std::printf("meeting road (s): models and servers %.1f, start-up %.1f, call to recording %.1f, recording %.1f, "
              "finalising to summary %.1f, the library window and restart %.1f; whole %.1f\n",
              prepared / 1e3, (started - prepared) / 1e3, (recording - started) / 1e3, (ended - recording) / 1e3,
              (summarised - ended) / 1e3, (road.elapsed() - summarised) / 1e3, road.elapsed() / 1e3);
}

}  // namespace
}  // namespace minutari::system_test
