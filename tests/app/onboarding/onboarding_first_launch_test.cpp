// The application itself on a first launch, on the real core, under Xvfb: it shows the onboarding, and
// closing that window without finishing ends the application cleanly.
#include "app/platform/x11/X11WindowList.h"
#include "app/platform/x11/XcbConnection.h"
#include "tests/app/testing/OwnedProcess.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/app/testing/UserHome.h"
#include "tests/support/wait.hpp"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

namespace minutari::app {
namespace {

std::optional<quint32> windowOf(qint64 pid, const QString& title) {
  const auto windows = listX11Windows();
  if (!windows) return std::nullopt;
  for (const X11Window& window : *windows) {
    if (window.pid == pid && window.title == title && window.onScreen) return window.id;
  }
  return std::nullopt;
}

// What a pager's close button does: asks the window manager to close the window.
void askToClose(quint32 window) {
  auto connection = XcbConnection::open();
  ASSERT_TRUE(connection.has_value());
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = (*connection)->atom("_NET_CLOSE_WINDOW");
  event.data.data32[1] = 2;
  xcb_send_event((*connection)->get(), 0, (*connection)->root(),
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
  xcb_flush((*connection)->get());
}

TEST(OnboardingFirstLaunch, ClosingTheOnboardingQuitsTheApplicationWithStatusZero) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
  QTemporaryDir home;
  auto environment = minutari::test::environmentInHome(home.path());
  environment.insert(QStringLiteral("MNUTA_NO_TRANSCRIBE"), QString());
  minutari::test::OwnedProcess app;
  app.setProcessEnvironment(environment);
  app.start(QStringLiteral(MINUTARI_APP), QStringList());
  ASSERT_TRUE(app.waitForStarted());

  // The sanitizer build takes half a minute to show its first window on a busy machine.
  const qint64 patienceMs = minutari::test::patience.count();
  std::optional<quint32> window;
  const auto running = [&app] { return app.state() == QProcess::Running; };
  const auto lookForWindow = [&] { window = windowOf(app.processId(), QStringLiteral("Welcome to Minutari")); };
  ASSERT_TRUE(minutari::test::wait_until(
      [&] {
        app.waitForFinished(100);
        lookForWindow();
        return window || !running();
      },
      minutari::test::patience, std::chrono::milliseconds(0)));
  ASSERT_TRUE(window) << app.readAllStandardError().toStdString();
  // Asked again while the window stays up: on a busy machine the first request may come before the
  // window manager has taken the window on.
  ASSERT_TRUE(minutari::test::wait_until(
      [&] {
        askToClose(*window);
        app.waitForFinished(1000);
        lookForWindow();
        return !window || !running();
      },
      minutari::test::patience, std::chrono::milliseconds(0)));
  app.waitForFinished(static_cast<int>(patienceMs));
  ASSERT_EQ(app.state(), QProcess::NotRunning) << "still running after its onboarding closed";
  const QString log = QString::fromUtf8(app.readAllStandardError());
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(app.exitCode(), 0) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("start-up: onboarding"))) << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("start-up: tray item"))) << "nothing boots when the setup is not finished";
}

}  // namespace
}  // namespace minutari::app
