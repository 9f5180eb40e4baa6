// The summary after a recording fails while nobody looks: the local model server first refuses with an HTTP
// 500 whose JSON body carries its reason, and after "Retry" in the meeting's detail it answers nothing until
// the request times out. Each failure is read where a user looks for it, over the accessibility bus: in the
// popover and in the detail's Summary box, in plain words that name the operation and the server; the last
// one is still in the detail after the application was started again.
#include "tests/app/testing/QtPrinting.h"
#include "tests/support/chat_server.hpp"
#include "tests/system/AccessibleTree.h"
#include "tests/system/LibraryFiles.h"
#include "tests/system/ModelShelf.h"
#include "tests/system/RecordedMeeting.h"
#include "tests/system/ScreenUser.h"
#include "tests/system/UserSession.h"

#include <gtest/gtest.h>

namespace minutari::system_test {
namespace {

constexpr int minute = 60'000;

// What a person reads in a window: the text of every label and every button's name, in order.
QString readTexts(const AccessibleNode& window) {
  QStringList texts;
  window.walk([&](const AccessibleNode& node) {
    const QString role = node.role();
    if (role == QStringLiteral("label") || role == QStringLiteral("text")) texts.append(node.text());
    else if (role == QStringLiteral("push button")) texts.append(node.name());
  });
  return texts.join(QLatin1Char('\n'));
}

std::optional<AccessibleNode> waitForText(const AccessibleNode& window, const QString& text, int limitMs = minute) {
  return waitForObject(window, [&](const AccessibleNode& node) { return node.text() == text; }, limitMs);
}

// The summary failure the library keeps for the meeting; empty while there is none.
QString keptSummaryFailure(const UserSession& user, const QString& meeting) {
  return queryValue(user.databasePath(),
                    QStringLiteral("SELECT message FROM follow_up_failures WHERE meeting_id = '%1' AND operation = 'summary'")
                        .arg(meeting))
      .value_or(QString());
}

// Opens the gate when the test ends however it ends, so that a reply still held there lets the server stop.
struct OpenedAtTheEnd {
  std::shared_ptr<test::Gate> gate = std::make_shared<test::Gate>();
  ~OpenedAtTheEnd() { gate->open(); }
};

TEST(SummaryFailure, IsToldInThePopoverAndTheDetailAndKeptAcrossARestart) {
  const ModelShelf shelf;
  test::ChatServer chat;
  const OpenedAtTheEnd hang;
  chat.answer({.status = 500, .body = R"({"error": {"message": "model failed to load", "type": "server_error"}})"});
  const QString server = QString::fromStdString(chat.base_url() + "/v1");
  UserSession user;
  QJsonObject settings = ModelShelf::transcribingSettings();
  settings.insert(QStringLiteral("onboarding_complete"), true);
  settings.insert(QStringLiteral("summary_backend"), QStringLiteral("local-server"));
  settings.insert(QStringLiteral("local_server_url"), server);
  settings.insert(QStringLiteral("local_server_model"), QStringLiteral("test-model"));
  ASSERT_TRUE(writeSettings(user, settings));
  shelf.stock(user.libraryDir());
  auto run = std::make_unique<MinutariRun>(user, QStringList{shelf.fetchingHere()});
  auto screen = std::make_unique<ScreenUser>(*run);
  ASSERT_TRUE(screen->ready()) << run->log().toStdString();

  // A recording made from the popover, which is then closed: the summary fails while nobody looks.
  ASSERT_TRUE(screen->openPopover());
  const QString meeting = recordFromPopover(user, *screen);
  ASSERT_FALSE(meeting.isEmpty()) << run->log().toStdString();
  ASSERT_TRUE(screen->press(QStringLiteral("push button"), QStringLiteral("Stop")));
  ASSERT_TRUE(pressKey(QStringLiteral("Escape")));
  ASSERT_TRUE(waitUntil([&] { return !keptSummaryFailure(user, meeting).isEmpty(); }, 5 * minute)) << run->log().toStdString();
  EXPECT_TRUE(run->log().contains(QStringLiteral("summary of %1 failed: Local server at ").arg(meeting))) << run->log().toStdString();

  const QString refused = QStringLiteral("Summary failed: Local server at %1: HTTP 500 Internal Server Error: model failed to load").arg(server);
  auto popover = screen->openPopover();
  ASSERT_TRUE(popover);
  EXPECT_TRUE(waitForText(*popover, refused)) << readTexts(*popover).toStdString();
  auto library = screen->openLibrary();
  ASSERT_TRUE(library) << run->log().toStdString();
  EXPECT_TRUE(waitForText(*library, refused)) << readTexts(*library).toStdString();

  // Retried from the detail, the server now answers nothing: the request times out, and that is told instead.
  chat.answer({.hang = hang.gate});
  ASSERT_TRUE(screen->press(QStringLiteral("push button"), QStringLiteral("Retry")));
  ASSERT_TRUE(waitUntil([&] { return keptSummaryFailure(user, meeting).contains(QStringLiteral("Timeout was reached")); }, 5 * minute))
      << keptSummaryFailure(user, meeting).toStdString() << "\n" << run->log().toStdString();
  hang.gate->open();
  const QString timedOut = QStringLiteral("Summary failed: ") + keptSummaryFailure(user, meeting);
  EXPECT_TRUE(timedOut.startsWith(QStringLiteral("Summary failed: Local server at %1: ").arg(server))) << timedOut.toStdString();
  EXPECT_TRUE(waitForText(*library, timedOut)) << readTexts(*library).toStdString();
  popover = screen->openPopover();
  ASSERT_TRUE(popover);
  EXPECT_TRUE(waitForText(*popover, timedOut)) << readTexts(*popover).toStdString();
  ASSERT_TRUE(screen->quitThroughPopover(*run)) << run->log().toStdString();

  // Started again, the meeting's detail still tells it.
  screen.reset();
  run = std::make_unique<MinutariRun>(user, QStringList{shelf.fetchingHere()});
  screen = std::make_unique<ScreenUser>(*run);
  ASSERT_TRUE(screen->ready()) << run->log().toStdString();
  library = screen->openLibrary();
  ASSERT_TRUE(library) << run->log().toStdString();
  EXPECT_TRUE(waitForText(*library, timedOut)) << readTexts(*library).toStdString();
  EXPECT_TRUE(screen->waitFor(QStringLiteral("push button"), QStringLiteral("Retry")));
  EXPECT_TRUE(screen->quitThroughPopover(*run)) << run->log().toStdString();
}

}  // namespace
}  // namespace minutari::system_test
