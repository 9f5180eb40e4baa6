// A first meeting on a machine that cannot reach the model hosts: the application's model host is a
// loopback port that refuses every connection and no model is on disk. The user records from the popover;
// the transcription cannot fetch its Whisper model. What the popover, the meeting's detail and the
// transcription settings then say is read over the accessibility bus: the connection failure is said once
// in each of them, in plain words with what to do, and nothing blames the audio. The meeting's row says its
// transcription failed, also after the next start.
#include "tests/app/testing/QtPrinting.h"
#include "tests/system/AccessibleTree.h"
#include "tests/system/LibraryFiles.h"
#include "tests/system/ScreenUser.h"
#include "tests/system/UserSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace minutari::system_test {
namespace {

constexpr int minute = 60'000;

// A loopback port that is bound but never listened on: the kernel answers every connection to it with a
// refusal, as it does for a host whose service is down, and no other test can take the port meanwhile.
class RefusingPort {
 public:
  RefusingPort() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
  }
  ~RefusingPort() {
    if (socket_ >= 0) ::close(socket_);
  }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  int port() const { return port_; }

 private:
  int socket_;
  int port_ = 0;
};

// What a person reads in a window: the text of every label and every button's name, in order.
QStringList readTexts(const AccessibleNode& window) {
  QStringList texts;
  window.walk([&](const AccessibleNode& node) {
    const QString role = node.role();
    if (role == QStringLiteral("label") || role == QStringLiteral("text")) texts.append(node.text());
    else if (role == QStringLiteral("push button")) texts.append(node.name());
  });
  return texts;
}

qsizetype occurrences(const QStringList& texts, const QString& part) {
  qsizetype count = 0;
  for (const QString& text : texts) count += text.count(part);
  return count;
}

std::optional<AccessibleNode> waitForText(const AccessibleNode& window, const QString& text) {
  return waitForObject(window, [&](const AccessibleNode& node) { return node.text() == text; }, minute);
}

// What a screen reader reads for the library's one meeting row; empty while the list shows none.
QString meetingRowName(const AccessibleNode& library) {
  const auto meetings = library.find(QStringLiteral("list"), QStringLiteral("Meetings"));
  const std::vector<AccessibleNode> rows = meetings ? meetings->children() : std::vector<AccessibleNode>{};
  return rows.empty() ? QString() : rows.front().name();
}

bool rowSaysTranscriptionFailed(const AccessibleNode& library) {
  return waitUntil([&] { return meetingRowName(library).endsWith(QStringLiteral(", transcription failed")); }, minute);
}

TEST(OfflineRoad, TheConnectionFailureIsSaidOnceInThePopoverTheDetailAndTheModelRow) {
  const RefusingPort refusing;
  ASSERT_NE(refusing.port(), 0);
  UserSession user;
  ASSERT_TRUE(writeSettings(user, {{QStringLiteral("onboarding_complete"), true}}));
  const QStringList offline{QStringLiteral("MINUTARI_MODEL_BASE_URL=http://127.0.0.1:%1").arg(refusing.port())};
  MinutariRun run(user, offline);
  const ScreenUser screen(run);
  ASSERT_TRUE(screen.ready()) << run.log().toStdString();
  ASSERT_TRUE(screen.openPopover()) << run.log().toStdString();
  ASSERT_TRUE(screen.press(QStringLiteral("push button"), QStringLiteral("Record")));
  const QString meeting = meetingRecordingFor(user, 2.0);
  ASSERT_FALSE(meeting.isEmpty()) << run.log().toStdString();
  ASSERT_TRUE(screen.press(QStringLiteral("push button"), QStringLiteral("Stop")));
  ASSERT_TRUE(waitUntil(
      [&] {
        return !queryValue(user.databasePath(),
                           QStringLiteral("SELECT transcribe_error FROM meeting_notes WHERE meeting_id = '%1'").arg(meeting))
                    .value_or(QString())
                    .isEmpty();
      },
      minute))
      << run.log().toStdString();

  const QString reason = QStringLiteral("no connection to 127.0.0.1. Check your connection, then Retry.");
  const auto popover = screen.openPopover();
  ASSERT_TRUE(popover);
  const QString modelStatus = QStringLiteral("Can't download the Whisper model: ") + reason;
  EXPECT_TRUE(waitForText(*popover, modelStatus)) << readTexts(*popover).join(QLatin1Char('\n')).toStdString();
  const QStringList popoverTexts = readTexts(*popover);
  EXPECT_EQ(occurrences(popoverTexts, QStringLiteral("no connection")), 1) << popoverTexts.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(occurrences(popoverTexts, QStringLiteral("silent")), 0) << popoverTexts.join(QLatin1Char('\n')).toStdString();
  // The recording itself was saved whole; only its transcription failed.
  EXPECT_EQ(meetingField(user.databasePath(), meeting, QStringLiteral("status")), QStringLiteral("done"));

  ASSERT_TRUE(screen.press(QStringLiteral("push button"), QStringLiteral("Open Library")));
  const auto library = screen.window(QStringLiteral("Library"));
  ASSERT_TRUE(library) << run.log().toStdString();
  const QString transcriptNote = QStringLiteral("Transcription failed: ") + reason;
  EXPECT_TRUE(waitForText(*library, transcriptNote)) << readTexts(*library).join(QLatin1Char('\n')).toStdString();
  const QStringList libraryTexts = readTexts(*library);
  EXPECT_EQ(occurrences(libraryTexts, QStringLiteral("no connection")), 1) << libraryTexts.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(occurrences(libraryTexts, QStringLiteral("silent")), 0) << libraryTexts.join(QLatin1Char('\n')).toStdString();
  // Read out of the list, the meeting's row says so too.
  EXPECT_TRUE(rowSaysTranscriptionFailed(*library)) << meetingRowName(*library).toStdString();

  ASSERT_TRUE(screen.openPopover());
  ASSERT_TRUE(screen.press(QStringLiteral("push button"), QStringLiteral("Settings")));
  const auto settings = screen.window(QStringLiteral("Settings"));
  ASSERT_TRUE(settings) << run.log().toStdString();
  ASSERT_TRUE(screen.press(QStringLiteral("page tab"), QStringLiteral("Transcription")));
  const QString modelRow = QStringLiteral("Download failed: ") + reason;
  EXPECT_TRUE(waitForText(*settings, modelRow)) << readTexts(*settings).join(QLatin1Char('\n')).toStdString();
  const QStringList settingsTexts = readTexts(*settings);
  EXPECT_EQ(occurrences(settingsTexts, QStringLiteral("no connection")), 1) << settingsTexts.join(QLatin1Char('\n')).toStdString();
  // The button names the model it retries.
  EXPECT_TRUE(std::ranges::any_of(settingsTexts, [](const QString& text) { return text.startsWith(QStringLiteral("Retry ")); }))
      << settingsTexts.join(QLatin1Char('\n')).toStdString();

  ASSERT_TRUE(screen.quitThroughPopover(run)) << run.log().toStdString();

  // The failure is stored with the meeting: the next start says it in the row and in the detail alike.
  MinutariRun again(user, offline);
  const ScreenUser screenAgain(again);
  ASSERT_TRUE(screenAgain.ready()) << again.log().toStdString();
  const auto libraryAgain = screenAgain.openLibrary();
  ASSERT_TRUE(libraryAgain) << again.log().toStdString();
  EXPECT_TRUE(rowSaysTranscriptionFailed(*libraryAgain)) << meetingRowName(*libraryAgain).toStdString();
  EXPECT_TRUE(waitForText(*libraryAgain, transcriptNote)) << readTexts(*libraryAgain).join(QLatin1Char('\n')).toStdString();
  EXPECT_FALSE(queryValue(user.databasePath(),
                          QStringLiteral("SELECT transcribe_error FROM meeting_notes WHERE meeting_id = '%1'").arg(meeting))
                   .value_or(QString())
                   .isEmpty());
  EXPECT_TRUE(screenAgain.quitThroughPopover(again)) << again.log().toStdString();
}

}  // namespace
}  // namespace minutari::system_test
