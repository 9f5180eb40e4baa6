#include "app/detection/NotificationHandler.h"
#include "app/platform/notifications/DesktopNotifications.h"
#include "tests/app/testing/LoggedMessages.h"
#include "tests/app/testing/NotificationBus.h"
#include "tests/app/testing/PulseSinks.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/support/env.hpp"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace minutari::app {
namespace {

using namespace std::chrono_literals;
using Choice = MeetingPrompts::Choice;
using Status = NotificationHandler::AuthorizationStatus;

const QString zoom = QStringLiteral("us.zoom.xos");

// A handler on a bus of the test's own, with the notification daemon offering `capabilities`, or none.
class Prompts {
 public:
  explicit Prompts(const std::optional<QString>& capabilities, std::chrono::milliseconds timeout = 30s) {
    if (capabilities) {
      EXPECT_TRUE(bus.startServer(*capabilities));
    }
    desktop = std::make_unique<DesktopNotifications>(bus.connection());
    handler = std::make_unique<NotificationHandler>(*desktop, timeout);
    handler->refreshOnActivation();
    handler->bootstrap();
    EXPECT_TRUE(test::waitFor([&] { return handler->authorizationStatus() != Status::notDetermined; }));
  }

  MeetingPrompts::Answer recordInto(QList<Choice>& answers) {
    return [&answers](Choice choice) { answers.append(choice); };
  }
  bool notified(int count) {
    return test::waitFor([&] { return bus.calls(QStringLiteral("Notify")).size() >= count; });
  }
  bool closed(uint id) {
    return test::waitFor([&] { return bus.calls(QStringLiteral("CloseNotification")).contains(QVariantList{id}); });
  }
  // Whether no prompt's time-out is still to come: a prompt that can no longer time out is never answered
  // by its time-out.
  bool noTimeOutPending() const {
    return std::ranges::none_of(handler->findChildren<QTimer*>(), &QTimer::isActive);
  }
  // Returns once what the bus sent the handler's connection so far has been handled: the bus answers a
  // question on that connection after everything it queued there before.
  void settle() {
    bus.connection().call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                                         QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
    test::settleEvents();
  }

  test::NotificationBus bus;
  std::unique_ptr<DesktopNotifications> desktop;
  std::unique_ptr<NotificationHandler> handler;
};

TEST(NotificationHandler, APromptAsksWithItsTextsAndActionsAndTheChosenActionAnswersOnce) {
  Prompts prompts(QStringLiteral("body actions sound"));
  EXPECT_EQ(prompts.handler->authorizationStatus(), Status::authorized);
  QList<Choice> answers;
  prompts.handler->postMeetingPrompt(zoom, QStringLiteral("Zoom"), prompts.recordInto(answers));
  ASSERT_TRUE(prompts.notified(1));
  const QVariantList notify = prompts.bus.calls(QStringLiteral("Notify")).at(0);
  ASSERT_EQ(notify.size(), 8);
  EXPECT_EQ(notify[0], QStringLiteral("Minutari"));
  EXPECT_EQ(notify[3], QStringLiteral("Record meeting in Zoom?"));
  EXPECT_EQ(notify[4], QStringLiteral("Minutari detected mic activity. Tap Record to start; ignore for 30s and it'll start "
                                      "automatically."));
  EXPECT_EQ(notify[5], (QStringList{QStringLiteral("Record"), QStringLiteral("Record"), QStringLiteral("AlwaysRecord"),
                                    QStringLiteral("Always record this app"), QStringLiteral("Dismiss"),
                                    QStringLiteral("Dismiss"), QStringLiteral("default"), QStringLiteral("Record")}));
  EXPECT_TRUE(notify[6].toMap().contains(QStringLiteral("sound-name")));
  EXPECT_EQ(notify[7].toInt(), 30000);

  prompts.bus.invokeAction(1, QStringLiteral("AlwaysRecord"));
  ASSERT_TRUE(test::waitFor([&] { return !answers.isEmpty(); }));
  // A second answer to the same prompt, and an answer to some other client's notification, do nothing.
  prompts.bus.invokeAction(1, QStringLiteral("Record"));
  prompts.bus.invokeAction(7, QStringLiteral("Record"));
  prompts.settle();
  EXPECT_EQ(answers, QList<Choice>{Choice::alwaysRecord});

  // The auto-start notice carries no actions and no sound, and clicking it answers nothing.
  prompts.handler->postAutoStarted(QStringLiteral("Zoom"));
  ASSERT_TRUE(prompts.notified(2));
  const QVariantList notice = prompts.bus.calls(QStringLiteral("Notify")).at(1);
  EXPECT_EQ(notice[3], QStringLiteral("Recording Zoom"));
  EXPECT_EQ(notice[4], QStringLiteral("Auto-record is on for this app. Tap the menu-bar icon to stop."));
  EXPECT_EQ(notice[5], QStringList{});
  EXPECT_FALSE(notice[6].toMap().contains(QStringLiteral("sound-name")));
  prompts.bus.invokeAction(2, QStringLiteral("default"));
  prompts.settle();
  EXPECT_EQ(answers, QList<Choice>{Choice::alwaysRecord});
}

TEST(NotificationHandler, ActionKeysGiveTheirChoices) {
  const std::pair<const char*, Choice> cases[] = {{"Record", Choice::record},
                                                  {"default", Choice::record},
                                                  {"AlwaysRecord", Choice::alwaysRecord},
                                                  {"Dismiss", Choice::dismiss},
                                                  {"dismissed", Choice::dismiss},
                                                  {"", Choice::dismiss}};
  for (const auto& [key, choice] : cases) EXPECT_EQ(NotificationHandler::choiceFor(QString::fromLatin1(key)), choice) << key;
}

// A click handled before the server's answer to the post, which names the notification, still answers the
// prompt once that answer arrives; a click on some other notification meanwhile does not.
TEST(NotificationHandler, AChoiceThatOvertakesThePostsAnswerIsKeptForIt) {
  Prompts prompts(QStringLiteral("body actions"), 20s);
  QList<Choice> answers;
  prompts.handler->postMeetingPrompt(zoom, QStringLiteral("Zoom"), prompts.recordInto(answers));
  Q_EMIT prompts.desktop->actionInvoked(7, QStringLiteral("Record"));
  Q_EMIT prompts.desktop->actionInvoked(1, QStringLiteral("Dismiss"));
  ASSERT_TRUE(test::waitFor([&] { return !answers.isEmpty(); }, 15000)) << "the choice was dropped";
  EXPECT_EQ(answers, QList<Choice>{Choice::dismiss});
  prompts.settle();
  EXPECT_EQ(answers, QList<Choice>{Choice::dismiss});
}

TEST(NotificationHandler, ADuplicateIsRefusedAndPromptsOfTwoApplicationsWaitSideBySide) {
  test::LoggedMessages logged;
  Prompts prompts(QStringLiteral("body actions"));
  QList<Choice> first;
  QList<Choice> duplicate;
  QList<Choice> discord;
  prompts.handler->postMeetingPrompt(zoom, QStringLiteral("Zoom"), prompts.recordInto(first));
  prompts.handler->postMeetingPrompt(zoom, QStringLiteral("Zoom"), prompts.recordInto(duplicate));
  EXPECT_TRUE(logged.contains(QStringLiteral("prompt already pending for us.zoom.xos")));
  prompts.handler->postMeetingPrompt(QStringLiteral("com.hnc.Discord"), QStringLiteral("Discord"), prompts.recordInto(discord));
  ASSERT_TRUE(prompts.notified(2));
  prompts.settle();
  EXPECT_EQ(prompts.bus.calls(QStringLiteral("Notify")).size(), 2);

  prompts.bus.invokeAction(2, QStringLiteral("default"));
  prompts.bus.invokeAction(1, QStringLiteral("Dismiss"));
  ASSERT_TRUE(test::waitFor([&] { return !first.isEmpty() && !discord.isEmpty(); }));
  prompts.settle();
  EXPECT_EQ(first, QList<Choice>{Choice::dismiss});
  EXPECT_EQ(discord, QList<Choice>{Choice::record});
  EXPECT_EQ(duplicate, QList<Choice>{});
}

TEST(NotificationHandler, AnUnansweredPromptTimesOutClosesItsNotificationAndIgnoresALateAnswer) {
  test::LoggedMessages logged;
  Prompts prompts(QStringLiteral("body actions"), 1s);
  QList<Choice> answers;
  prompts.handler->postMeetingPrompt(zoom, QStringLiteral("Zoom"), prompts.recordInto(answers));
  ASSERT_TRUE(prompts.notified(1));
  // Swiped away unanswered: the prompt still waits for its time-out.
  prompts.bus.closeNotification(1, 2);
  ASSERT_TRUE(test::waitFor([&] { return !answers.isEmpty(); }));
  EXPECT_EQ(answers, QList<Choice>{Choice::timedOut});
  EXPECT_TRUE(prompts.closed(1));
  EXPECT_TRUE(logged.contains(QStringLiteral("prompt us.zoom.xos timed out → auto-start")));
  prompts.bus.invokeAction(1, QStringLiteral("Record"));
  prompts.settle();
  EXPECT_EQ(answers, QList<Choice>{Choice::timedOut});
}

TEST(NotificationHandler, AWithdrawnPromptIsClosedAndNeverAnswered) {
  Prompts prompts(QStringLiteral("body actions"), 1s);
  QList<Choice> answers;
  prompts.handler->postMeetingPrompt(zoom, QStringLiteral("Zoom"), prompts.recordInto(answers));
  ASSERT_TRUE(prompts.notified(1));
  prompts.settle();
  prompts.handler->withdrawPrompt(zoom);
  EXPECT_TRUE(prompts.closed(1));
  EXPECT_TRUE(prompts.noTimeOutPending());
  prompts.bus.invokeAction(1, QStringLiteral("Record"));
  prompts.settle();
  EXPECT_EQ(answers, QList<Choice>{});

  // Withdrawn before the server even answered the post: the notification is closed once it exists.
  prompts.handler->postMeetingPrompt(zoom, QStringLiteral("Zoom"), prompts.recordInto(answers));
  prompts.handler->withdrawPrompt(zoom);
  EXPECT_TRUE(prompts.closed(2));
  EXPECT_TRUE(prompts.noTimeOutPending());
  EXPECT_EQ(answers, QList<Choice>{});
}

TEST(NotificationHandler, WithoutAServerOrActionsPermissionIsDeniedAndPromptsStillTimeOut) {
  test::LoggedMessages logged;
  Prompts noServer(std::nullopt, 200ms);
  EXPECT_EQ(noServer.handler->authorizationStatus(), Status::denied);
  QList<Choice> answers;
  noServer.handler->postMeetingPrompt(zoom, QStringLiteral("Zoom"), noServer.recordInto(answers));
  ASSERT_TRUE(test::waitFor([&] { return !answers.isEmpty(); }));
  EXPECT_EQ(answers, QList<Choice>{Choice::timedOut});
  EXPECT_TRUE(logged.contains(QStringLiteral("post prompt failed: ")));

  // A server that comes up later is noticed.
  ASSERT_TRUE(noServer.bus.startServer(QStringLiteral("body actions")));
  EXPECT_TRUE(test::waitFor([&] { return noServer.handler->authorizationStatus() == Status::authorized; }));

  Prompts noActions(QStringLiteral("body sound"), 200ms);
  EXPECT_EQ(noActions.handler->authorizationStatus(), Status::denied);
  answers.clear();
  noActions.handler->postMeetingPrompt(zoom, QStringLiteral("Zoom"), noActions.recordInto(answers));
  ASSERT_TRUE(test::waitFor([&] { return !answers.isEmpty(); }));
  EXPECT_EQ(answers, QList<Choice>{Choice::timedOut});
}

TEST(NotificationHandler, ThePermissionIsReadAgainWhenTheApplicationBecomesActive) {
  Prompts prompts(QStringLiteral("body actions"));
  prompts.settle();
  const auto reads = [&] { return prompts.bus.calls(QStringLiteral("GetCapabilities")).size(); };
  const auto before = reads();
  Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
  prompts.settle();
  EXPECT_EQ(reads(), before);
  Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
  EXPECT_TRUE(test::waitFor([&] { return reads() == before + 1; }));
}

TEST(DesktopNotifications, BodiesArriveEscapedWhereTheServerReadsMarkup) {
  for (const bool markup : {true, false}) {
    test::NotificationBus bus;
    ASSERT_TRUE(bus.startServer(markup ? QStringLiteral("body body-markup actions") : QStringLiteral("body actions")));
    DesktopNotifications desktop(bus.connection());
    bool read = false;
    desktop.readCapabilities([&](const std::optional<QStringList>&) { read = true; });
    ASSERT_TRUE(test::waitFor([&] { return read; }));
    desktop.notify({.summary = QStringLiteral("<b>&"), .body = QStringLiteral("<b>& 'x'")}, [](const auto&) {});
    ASSERT_TRUE(test::waitFor([&] { return !bus.calls(QStringLiteral("Notify")).isEmpty(); }));
    const QVariantList call = bus.calls(QStringLiteral("Notify")).at(0);
    EXPECT_EQ(call[3], QStringLiteral("<b>&"));
    EXPECT_EQ(call[4], markup ? QStringLiteral("&lt;b&gt;&amp; 'x'") : QStringLiteral("<b>& 'x'")) << markup;
  }
}

TEST(NotificationHandler, SystemSettingsOpenTheDesktopsNotificationPane) {
  QTemporaryDir bin;
  const QString marker = bin.filePath(QStringLiteral("opened"));
  const auto install = [&](const QString& program) {
    QFile script(bin.filePath(program));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\necho \"%1 $*\" > '%2'\n").arg(program, marker).toUtf8());
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
  };
  const auto opened = [&]() -> QString {
    QFile file(marker);
    if (!test::waitFor([&] { return file.exists() && file.size() > 0; }, 30000) || !file.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(file.readAll()).trimmed();
    file.remove();
    return text;
  };
  test::ScopedEnv path("PATH", bin.path().toStdString());

  install(QStringLiteral("systemsettings"));
  NotificationHandler::openSystemSettings();
  EXPECT_EQ(opened(), QStringLiteral("systemsettings kcm_notifications"));
  install(QStringLiteral("gnome-control-center"));
  NotificationHandler::openSystemSettings();
  EXPECT_EQ(opened(), QStringLiteral("gnome-control-center notifications"));

  QFile::remove(bin.filePath(QStringLiteral("systemsettings")));
  QFile::remove(bin.filePath(QStringLiteral("gnome-control-center")));
  test::LoggedMessages logged;
  NotificationHandler::openSystemSettings();
  EXPECT_TRUE(logged.contains(QStringLiteral("no notification settings to open")));
}

}  // namespace
}  // namespace minutari::app
