// The start-up over the stand-in core and stub windows: the order of its steps, what the environment and
// the demo library switch, the onboarding decision, a single boot, the meeting detector with the prompts on
// a notification server of the test's own, and the demo shortcut.
#include "app/detection/AppLaunchWatcher.h"
#include "app/detection/AudioActivityWatcher.h"
#include "app/detection/NotificationHandler.h"
#include "app/settings/PromptEditor.h"
#include "app/settings/SettingsWindow.h"
#include "app/settings/SummaryTab.h"
#include "app/settings/SettingsWindowController.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ControllerSettingsWindows.h"
#include "app/shell/DemoModeShortcut.h"
#include "app/shell/LaunchedAgain.h"
#include "app/shell/RecordingPopover.h"
#include "app/shell/ShellWindows.h"
#include "app/shell/TrayItem.h"
#include "app/support/UserDefaults.h"
#include "app/shell/PopoverWidgets.h"
#include "tests/app/testing/MessageBoxAnswer.h"
#include "tests/app/testing/SilentAudioWatcher.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/app/testing/FakeProcTable.h"
#include "tests/app/testing/LoggedMessages.h"
#include "tests/app/testing/NotificationBus.h"
#include "tests/app/testing/PulseSinks.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/app/testing/ScriptedKeyStore.h"
#include "tests/support/gate.hpp"
#include "tests/support/mount_required.hpp"
#include "tests/support/small_disk.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

namespace minutari::app {
namespace {

using namespace std::chrono_literals;

constexpr uint64_t megabytes = 1000 * 1000;

class StartUp : public ::testing::Test {
 protected:
  std::unique_ptr<AppDelegate> launch(const QProcessEnvironment& environment) { return launch(environment, windows); }
  std::unique_ptr<AppDelegate> launch(const QProcessEnvironment& environment, RecordingStubWindows& stubs) {
    AppDelegate::Services services;
    services.environment = environment;
    services.defaults = &defaults;
    services.library = &stubs;
    services.settings = settings ? settings : &stubs;
    services.onboarding = &stubs;
    services.offerInstall = [this] {
      ++installOffers;
      return installAccepted;
    };
    services.relaunch = [this] { ++relaunches; };
    services.exit = [this](int status) { exits.append(status); };
    services.openFolder = [](const FilePath&, RevealAnswer answer) { answer(true); };
    services.notificationBus = notificationBus.connection();
    services.launches = launches;
    // The process table of the test's own, and audio reports that only the test makes.
    services.detectorWatchers = [this] {
      auto audio = test::silentAudioWatcher();
      audioWatcher = audio.get();
      return MeetingDetector::Watchers{std::make_unique<AppLaunchWatcher>(1h, ProcessIdentities(processes.root())),
                                       std::move(audio)};
    };
    auto delegate = std::make_unique<AppDelegate>(std::move(services));
    delegate->applicationDidFinishLaunching();
    return delegate;
  }

  // Booted with a notification server, Zoom's calls detected and asked about, not recorded by themselves.
  std::unique_ptr<AppDelegate> launchAskingAboutZoom() {
    EXPECT_TRUE(notificationBus.startServer(QStringLiteral("body actions sound")));
    core.setDetectionApps({{"us.zoom.xos", "Zoom", true, false}});
    return launch(environmentWith({{"MNUTA_SKIP_ONBOARDING", ""}, {"MNUTA_NO_TRANSCRIBE", ""}}));
  }
  // Zoom's call detected, with the popover closed, and the prompt answered "Record" as the user does.
  bool recordZoomsCallFromThePrompt(AppDelegate& delegate) {
    delegate.popover()->hide();
    Q_EMIT audioWatcher->meetingStarted({QStringLiteral("us.zoom.xos"), 4242});
    std::optional<uint> prompt;
    if (!test::waitFor([&] { return (prompt = notificationBus.idOf(QStringLiteral("Record meeting in Zoom?"))).has_value(); }))
      return false;
    notificationBus.invokeAction(*prompt, QStringLiteral("Record"));
    return true;
  }
  // The last notification posted with `summary`, once it is.
  std::optional<QVariantList> waitForNotification(const QString& summary, int limitMs = 5000) {
    if (!test::waitFor([&] { return notificationBus.idOf(summary).has_value(); }, limitMs)) return std::nullopt;
    return notificationBus.calls(QStringLiteral("Notify")).at(static_cast<qsizetype>(*notificationBus.idOf(summary)) - 1);
  }

  static QProcessEnvironment environmentWith(std::initializer_list<std::pair<const char*, const char*>> variables) {
    QProcessEnvironment environment;
    for (const auto& [name, value] : variables) environment.insert(QString::fromUtf8(name), QString::fromUtf8(value));
    return environment;
  }

  fake::FakeCore core;
  QTemporaryDir folder;
  UserDefaults defaults{folder.filePath(QStringLiteral("defaults.ini"))};
  RecordingStubWindows windows{false};
  test::NotificationBus notificationBus;
  test::FakeProcTable processes;
  AudioActivityWatcher* audioWatcher = nullptr;
  LaunchedAgain* launches = nullptr;
  SettingsWindows* settings = nullptr;
  // The real settings window for `settings`, made by the boot over `keys`.
  ScriptedKeyStore keys;
  std::optional<SettingsWindowController> settingsController;
  ControllerSettingsWindows realSettings{[this]() -> SettingsWindowController& {
    if (!settingsController) {
      settingsController.emplace(
          SettingsModel::Machine{&keys, [] { return true; },
                                 McpRegistration(folder.path(), folder.filePath(QStringLiteral("bin/minutari-mcp"))),
                                 8000000000},
          defaults);
    }
    return *settingsController;
  }};
  int installOffers = 0;
  bool installAccepted = false;
  int relaunches = 0;
  QList<int> exits;
};

TEST_F(StartUp, LaunchAndBootAsOneLoggedSequence) {
  test::LoggedMessages log;
  core.setOnboardingComplete(true);
  auto delegate = launch(environmentWith({}));
  EXPECT_TRUE(delegate->isBooted());
  EXPECT_EQ(log.texts().filter(QRegularExpression(QStringLiteral("^start-up: "))),
            (QStringList{QStringLiteral("start-up: menu"), QStringLiteral("start-up: install offer"),
                         QStringLiteral("start-up: tray item"), QStringLiteral("start-up: library"),
                         QStringLiteral("start-up: settings"), QStringLiteral("start-up: interrupted work"),
                         QStringLiteral("start-up: notification permission"),
                         QStringLiteral("start-up: meeting detector"), QStringLiteral("start-up: model prefetch"),
                         QStringLiteral("start-up: demo shortcut")}));
  EXPECT_TRUE(log.contains(QStringLiteral("detector started")));
  EXPECT_EQ(windows.calls(), (QStringList{QStringLiteral("library.attach"), QStringLiteral("settings.loadFromDisk")}));
  EXPECT_EQ(installOffers, 1);
  EXPECT_EQ(core.callCount("demo_mode_enable"), 0U);
  ASSERT_NE(delegate->trayMenu(), nullptr);
  QStringList menu;
  for (QAction* action : delegate->trayMenu()->actions())
    if (!action->isSeparator()) menu.append(action->text());
  EXPECT_EQ(menu, (QStringList{QStringLiteral("About Minutari"), QStringLiteral("Check for Updates…"),
                               QStringLiteral("Quit Minutari")}));
}

TEST_F(StartUp, EnvironmentAndDemoModeDecideOnboardingAndTheTestRecording) {
  struct Case {
    const char* what;
    std::optional<const char*> autoTest;
    bool demo;
    bool asksCore;
    bool booted;
    bool records;
  };
  const Case cases[] = {
      {"absent", std::nullopt, false, true, false, false}, {"empty", "", false, false, true, false},
      {"abc", "abc", false, false, true, false},           {"zero", "0", false, false, true, false},
      {"2.5", "2.5", false, false, true, true},            {"inf", "inf", false, false, true, false},
      {"a day and more", "86401", false, false, true, false}, {"demo", std::nullopt, true, false, true, false},
  };
  for (const auto& c : cases) {
    RecordingStubWindows caseWindows(false);
    const auto asked = core.callCount("settings_onboarding_complete");
    const auto demoEnabled = core.callCount("demo_mode_enable");
    const auto started = core.callCount("recording_start");
    defaults.setValue(QStringLiteral("MnutaDemoMode"), c.demo);
    QProcessEnvironment environment = environmentWith({{"MNUTA_NO_TRANSCRIBE", ""}});
    if (c.autoTest) environment.insert(QStringLiteral("MNUTA_AUTO_BOTH_TEST"), QString::fromUtf8(*c.autoTest));
    test::LoggedMessages log;
    auto delegate = launch(environment, caseWindows);
    EXPECT_EQ(core.callCount("settings_onboarding_complete") - asked, c.asksCore ? 1U : 0U) << c.what;
    EXPECT_EQ(delegate->isBooted(), c.booted) << c.what;
    EXPECT_EQ(caseWindows.calls().contains(QStringLiteral("onboarding.present")), !c.booted) << c.what;
    EXPECT_EQ(core.callCount("demo_mode_enable") - demoEnabled, c.demo ? 1U : 0U) << c.what;
    EXPECT_EQ(core.callCount("recording_start") - started, c.records ? 1U : 0U) << c.what;
    EXPECT_EQ(log.contains(QStringLiteral("Auto both-audio test: 2.5s")), c.records) << c.what;
    EXPECT_EQ(delegate->options().demoMode, c.demo) << c.what;
  }
}

TEST_F(StartUp, TheDetectorRunsUnlessSwitchedOff) {
  struct Case {
    const char* what;
    const char* variable;
    bool demo;
    bool detects;
  };
  const Case cases[] = {{"plain", nullptr, false, true},
                        {"MNUTA_NO_DETECTOR", "MNUTA_NO_DETECTOR", false, false},
                        {"MNUTA_AUTO_BOTH_TEST", "MNUTA_AUTO_BOTH_TEST", false, false},
                        {"demo", nullptr, true, false}};
  for (const auto& c : cases) {
    defaults.setValue(QStringLiteral("MnutaDemoMode"), c.demo);
    QProcessEnvironment environment = environmentWith({{"MNUTA_SKIP_ONBOARDING", ""}, {"MNUTA_NO_TRANSCRIBE", ""}});
    if (c.variable) environment.insert(QString::fromUtf8(c.variable), QString());
    test::LoggedMessages log;
    audioWatcher = nullptr;
    auto delegate = launch(environment);
    EXPECT_TRUE(log.contains(QStringLiteral("start-up: notification permission"))) << c.what;
    EXPECT_EQ(log.contains(QStringLiteral("start-up: meeting detector")), c.detects) << c.what;
    EXPECT_EQ(audioWatcher != nullptr, c.detects) << "the detector is made on first use: " << c.what;
  }
}

TEST_F(StartUp, ADetectedMeetingOfAnAutoRecordedApplicationRecordsAndSaysSo) {
  ASSERT_TRUE(notificationBus.startServer(QStringLiteral("body actions sound")));
  core.setDetectionApps({{"us.zoom.xos", "Zoom", true, true}});
  auto delegate = launch(environmentWith({{"MNUTA_SKIP_ONBOARDING", ""}, {"MNUTA_NO_TRANSCRIBE", ""}}));
  ASSERT_NE(audioWatcher, nullptr);
  Q_EMIT audioWatcher->meetingStarted({QStringLiteral("us.zoom.xos"), 4242});
  EXPECT_EQ(core.callCount("recording_start"), 1U);
  ASSERT_TRUE(test::waitFor([&] { return !notificationBus.calls(QStringLiteral("Notify")).isEmpty(); }));
  EXPECT_EQ(notificationBus.calls(QStringLiteral("Notify")).at(0).at(3), QStringLiteral("Recording Zoom"));
}

// A disk running low during a recording is said in the popover and, for a user in the meeting and not
// looking at it, on the desktop.
TEST_F(StartUp, ADiskRunningLowDuringARecordingIsShownInThePopoverAndOnTheDesktop) {
  // Room to start: ten minutes of both tracks are 230.4 MB.
  test::SmallDisk disk(core.audioDir(), 240 * megabytes);
  MINUTARI_REQUIRE_MOUNT(disk);
  ASSERT_TRUE(notificationBus.startServer(QStringLiteral("body actions sound")));
  auto delegate = launch(environmentWith({{"MNUTA_SKIP_ONBOARDING", ""}, {"MNUTA_NO_TRANSCRIBE", ""}}));
  RecordingController& recording = delegate->recording();
  recording.start({});
  ASSERT_EQ(core.callCount("recording_start"), 1U);
  const BannerWidget* banner = delegate->popover()->diskBanner();
  EXPECT_FALSE(banner->isVisibleTo(delegate->popover()));

  // About 4.4 minutes of both tracks left, for as long as the next check can take.
  disk.fill_leaving(104 * megabytes);
  const QString warning = QStringLiteral("Disk almost full — about 4 min of recording left");
  const auto notified = [&] {
    for (const QVariantList& note : notificationBus.calls(QStringLiteral("Notify")))
      if (note.value(3) == QStringLiteral("Minutari") && note.value(4) == warning) return true;
    return false;
  };
  ASSERT_TRUE(test::waitFor(notified, 30000)) << recording.diskWarning().value_or(QStringLiteral("no warning")).toStdString();
  // The popover hears of the warning on its own path, which can come after the notification on a busy machine.
  EXPECT_TRUE(test::waitFor([&] { return banner->isVisibleTo(delegate->popover()); }));
  EXPECT_EQ(banner->title()->text(), warning);

  recording.stop();
  EXPECT_TRUE(test::waitFor([&] { return !banner->isVisibleTo(delegate->popover()); }));
  ASSERT_TRUE(test::waitFor([&] { return recording.phase() == Phase::done || recording.phase() == Phase::failed; }));
}

// "Record" pressed in the prompt of a detected call, on a disk without room: the refusal is told on the
// desktop, where the user answered, not only in the closed popover.
TEST_F(StartUp, ARecordAnsweredInThePromptButRefusedForDiskSpaceIsToldOnTheDesktop) {
  test::SmallDisk disk(core.audioDir(), 100 * megabytes);
  MINUTARI_REQUIRE_MOUNT(disk);
  auto delegate = launchAskingAboutZoom();
  ASSERT_TRUE(recordZoomsCallFromThePrompt(*delegate));
  const auto refusal = waitForNotification(QStringLiteral("Recording not started"));
  ASSERT_TRUE(refusal);
  const QString reason = refusal->value(4).toString();
  EXPECT_TRUE(reason.startsWith(QStringLiteral("Not enough disk space to record: "))) << reason.toStdString();
  EXPECT_EQ(reason, delegate->recording().lastError().value_or(QString()));
  // Nothing was recorded, so there is nothing to open.
  EXPECT_EQ(refusal->value(5).toStringList(), QStringList());
  EXPECT_EQ(core.callCount("recording_start"), 0U);
}

// A recording of a detected call that the disk stops, with the popover closed: the user learns it on the
// desktop, and "Open" there shows the saved meeting in the library window.
TEST_F(StartUp, ARecordingStoppedByAFullDiskIsToldOnTheDesktopAndOpensInTheLibrary) {
  // Room to start: ten minutes of both tracks are 230.4 MB.
  test::SmallDisk disk(core.audioDir(), 240 * megabytes);
  MINUTARI_REQUIRE_MOUNT(disk);
  auto delegate = launchAskingAboutZoom();
  RecordingController& recording = delegate->recording();
  ASSERT_TRUE(recordZoomsCallFromThePrompt(*delegate));
  ASSERT_TRUE(test::waitFor([&] { return recording.phase() == Phase::recording; }));
  const QString meeting = recording.recordingId().value_or(QString());

  // The system track fills the last half megabyte in seconds.
  disk.fill_leaving(megabytes / 2);
  const auto stopped = waitForNotification(QStringLiteral("Recording stopped early"), 30000);
  ASSERT_TRUE(stopped) << recording.lastError().value_or(QStringLiteral("no error")).toStdString();
  EXPECT_EQ(stopped->value(4), QStringLiteral("Recording stopped: the disk is full"));
  EXPECT_TRUE(stopped->value(5).toStringList().contains(QStringLiteral("open")));
  notificationBus.invokeAction(*notificationBus.idOf(QStringLiteral("Recording stopped early")), QStringLiteral("open"));
  EXPECT_TRUE(test::waitFor([&] { return windows.calls().contains(QStringLiteral("library.showMeeting ") + meeting); }));
  ASSERT_TRUE(test::waitFor([&] { return recording.phase() == Phase::done || recording.phase() == Phase::failed; }));
}

// A recording that an earlier run left unfinished is saved at boot; a user who had closed the popover meanwhile
// learns it on the desktop, and "Open" there shows the meeting. A recording with nothing to save is not announced.
TEST_F(StartUp, ARecordingRecoveredAtBootIsToldOnTheDesktopAndOpensInTheLibrary) {
  ASSERT_TRUE(notificationBus.startServer(QStringLiteral("body actions sound")));
  core.setOnboardingComplete(true);
  test::Gate recovery;
  core.handlers().recording_unfinished_meetings = [] { return std::vector<std::string>{"empty", "saved"}; };
  core.handlers().recording_recover_meeting = [&](const std::string& id, bool) {
    recovery.pass();
    if (id == "empty") return SavedTracksFfi{CoreResult{"Nothing was recorded before Minutari stopped", false}, "", ""};
    return SavedTracksFfi{CoreResult{"", true}, "/a/x.mic.opus", "/a/x.sys.opus"};
  };
  auto delegate = launch(environmentWith({}));
  delegate->popover()->hide();
  recovery.open();
  const auto told = waitForNotification(QStringLiteral("Recording recovered"));
  ASSERT_TRUE(told);
  // The meeting without anything to save came first.
  EXPECT_EQ(notificationBus.calls(QStringLiteral("Notify")).size(), 1);
  notificationBus.invokeAction(*notificationBus.idOf(QStringLiteral("Recording recovered")), QStringLiteral("open"));
  EXPECT_TRUE(test::waitFor([&] { return windows.calls().contains(QStringLiteral("library.showMeeting saved")); }));
}

// One after another off the GUI thread, each saved one queued for transcription; the popover's processing
// line says what is going on until the last is done, and the library is read again as each one is saved.
// One the core refuses is logged with its reason.
TEST_F(StartUp, RecordingsLeftUnfinishedAreRecoveredAtBootAndQueued) {
  test::LoggedMessages logged;
  core.setOnboardingComplete(true);
  core.handlers().recording_unfinished_meetings = [] { return std::vector<std::string>{"saved", "empty"}; };
  std::vector<std::string> recovering;
  QStringList statuses;
  core.handlers().recording_recover_meeting = [&](const std::string& id, bool transcribe) {
    EXPECT_TRUE(transcribe);
    recovering.push_back(id);
    if (id == "empty") return SavedTracksFfi{CoreResult{"Nothing was recorded before Minutari stopped", false}, "", ""};
    return SavedTracksFfi{CoreResult{"", true}, "/a/x.mic.opus", "/a/x.sys.opus"};
  };
  auto delegate = launch(environmentWith({}));
  QObject::connect(&delegate->recording().processing(), &ProcessingMonitor::recoveryStatusChanged, [&] {
    statuses.append(delegate->recording().detailedStatusText().value_or(QStringLiteral("-")));
  });
  ASSERT_TRUE(test::waitFor([&] { return recovering.size() == 2 && !delegate->recording().processing().recoveryStatus(); }));
  EXPECT_EQ(statuses, (QStringList{QStringLiteral("Recovering 2 interrupted recordings…"),
                                   QStringLiteral("Recovering an interrupted recording…"), QStringLiteral("-")}));
  std::vector<std::string> queued;
  for (const auto& call : core.calls())
    if (call.function == "transcribe_meeting") queued.push_back(call.arguments.at(0));
  EXPECT_EQ(queued, std::vector<std::string>{"saved"});
  EXPECT_EQ(logged.count(QStringLiteral("recording_recover_meeting(empty) refused: Nothing was recorded before Minutari stopped")), 1)
      << logged.texts().join(u'\n').toStdString();
}

// A transcription that had ended when the process did, but whose summary was never asked for.
TEST_F(StartUp, InterruptedWorkIsTakenUpAtBoot) {
  core.setOnboardingComplete(true);
  MeetingFfi meeting;
  meeting.id = "transcribed";
  meeting.status = "done";
  core.addMeeting(meeting);
  core.handlers().transcribe_resume_interrupted = [] { return std::vector<std::string>{"transcribed"}; };
  auto delegate = launch(environmentWith({}));
  const auto calledWith = [&](const char* function) {
    for (const auto& call : core.calls())
      if (call.function == function && call.arguments == std::vector<std::string>{"transcribed"}) return true;
    return false;
  };
  ASSERT_TRUE(test::waitFor([&] { return calledWith("transcribe_follow_up_done"); }));
  EXPECT_TRUE(calledWith("library_summarize"));
}

TEST_F(StartUp, QuitWithNothingRecordingEndsAtOnce) {
  core.setOnboardingComplete(true);
  auto delegate = launch(environmentWith({{"MNUTA_NO_TRANSCRIBE", ""}}));
  delegate->quitAfterSaving();
  EXPECT_EQ(exits, QList<int>{0});
}

TEST_F(StartUp, ThePopoversPermissionBannerFollowsTheNotificationServer) {
  using Status = NotificationHandler::AuthorizationStatus;
  auto delegate = launch(environmentWith({{"MNUTA_SKIP_ONBOARDING", ""}, {"MNUTA_NO_TRANSCRIBE", ""}}));
  ASSERT_TRUE(test::waitFor([&] { return delegate->notifications().authorizationStatus() == Status::denied; }));
  const BannerWidget* banner = delegate->popover()->permissionBanner();
  EXPECT_TRUE(test::waitFor([&] { return banner->title()->text() == QStringLiteral("Notifications disabled"); }));
  EXPECT_TRUE(banner->isVisible());

  // A notification server with actions comes up: the permission is read again and the banner goes.
  ASSERT_TRUE(notificationBus.startServer(QStringLiteral("body actions")));
  EXPECT_TRUE(test::waitFor([&] { return delegate->notifications().authorizationStatus() == Status::authorized; }));
  EXPECT_TRUE(test::waitFor([&] { return !banner->isVisible(); }));
}

TEST_F(StartUp, WithoutATrayThePopoverIsAWindowAndALaterLaunchBringsUpTheLibrary) {
  const QString name = QStringLiteral("minutari-test-%1").arg(QCoreApplication::applicationPid());
  LaunchedAgain running(name);
  launches = &running;
  test::LoggedMessages log;
  auto delegate = launch(environmentWith({{"MNUTA_SKIP_ONBOARDING", ""}, {"MNUTA_NO_TRANSCRIBE", ""}}));
  EXPECT_TRUE(log.contains(QStringLiteral("no system tray available")));
  RecordingPopover* popover = delegate->popover();
  EXPECT_TRUE(popover->isVisible());
  EXPECT_EQ(popover->windowType(), Qt::Window);

  popover->hide();
  EXPECT_TRUE(LaunchedAgain(name).handOverToRunningInstance());
  EXPECT_TRUE(test::waitFor([&] { return windows.calls().contains(QStringLiteral("library.show")); }));
  EXPECT_TRUE(log.contains(QStringLiteral("start-up: launched again")));

  // Before the demo shortcut starts the next instance, this one stops answering.
  QKeyEvent chord(QEvent::KeyPress, Qt::Key_D, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier,
                  0, 0, 0, QStringLiteral("d"));
  QApplication::sendEvent(popover, &chord);
  EXPECT_EQ(relaunches, 1);
  EXPECT_FALSE(LaunchedAgain(name).handOverToRunningInstance());
  EXPECT_EQ(core.callCount("demo_mode_leave"), 0U) << "switching to the demo library";
  QApplication::sendEvent(popover, &chord);
  EXPECT_EQ(relaunches, 2);
  EXPECT_EQ(core.callCount("demo_mode_leave"), 1U) << "leaving it ends it for good";
}

TEST_F(StartUp, TheBootHandsTheStoredKeysToTheCoreAndSettingsShowsTheSettingsWindow) {
  keys.keys.insert(QStringLiteral("openai"), QStringLiteral("sk-stored"));
  settings = &realSettings;
  auto delegate = launch(environmentWith({{"MNUTA_SKIP_ONBOARDING", ""}, {"MNUTA_NO_TRANSCRIBE", ""}}));
  ASSERT_TRUE(settingsController.has_value()) << "made by the boot";
  EXPECT_EQ(core.apiKey("openai"), "sk-stored");
  EXPECT_FALSE(settingsController->window().isVisible());

  for (QPushButton* button : delegate->popover()->findChildren<QPushButton*>())
    if (button->text() == QStringLiteral("Settings")) button->click();
  EXPECT_TRUE(settingsController->window().isVisible());
}

// The user's Quit, from the tray menu or the popover, asks about a prompt edit not saved with the question
// closing the settings asks: Cancel keeps the application running with the edit, Discard drops it, Save
// stores it; either ends the application.
TEST_F(StartUp, QuitAsksAboutAPromptEditNotSavedAsClosingTheSettingsDoes) {
  core.handlers().default_category_prompt = [] { return std::string("Suggest tags."); };
  settings = &realSettings;
  enum class From { trayMenu, popover };
  // What the question said, empty when nothing was asked.
  const auto quitAnswering = [](AppDelegate& delegate, From from, QMessageBox::StandardButton answer) {
    QString asked;
    minutari::test::answerNextMessageBox(asked, answer);
    if (from == From::trayMenu) {
      QAction* quit = delegate.trayMenu()->actions().last();
      EXPECT_EQ(quit->text(), QStringLiteral("Quit Minutari"));
      quit->trigger();
    } else {
      for (QPushButton* button : delegate.popover()->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Quit")) button->click();
    }
    return asked;
  };
  struct Case {
    From from;
    QMessageBox::StandardButton answer;
    const char* what;
  };
  const Case cases[] = {{From::trayMenu, QMessageBox::Cancel, "tray menu, Cancel"},
                        {From::popover, QMessageBox::Cancel, "popover, Cancel"},
                        {From::trayMenu, QMessageBox::Discard, "tray menu, Discard"},
                        {From::popover, QMessageBox::Save, "popover, Save"}};
  for (const Case& c : cases) {
    exits.clear();
    auto delegate = launch(environmentWith({{"MNUTA_SKIP_ONBOARDING", ""}, {"MNUTA_NO_TRANSCRIBE", ""}}));
    SettingsWindow& window = settingsController->window();
    PromptEditor* editor = window.summary()->categoryPrompt();
    window.show();
    editor->editor()->setPlainText(QStringLiteral("Tag by customer."));
    EXPECT_EQ(quitAnswering(*delegate, c.from, c.answer),
              QStringLiteral("Save the changes to your prompts? Not saved: Tags & folder prompt."))
        << c.what;
    EXPECT_EQ(exits, c.answer == QMessageBox::Cancel ? QList<int>{} : QList<int>{0}) << c.what;
    EXPECT_EQ(editor->hasUnsavedEdit(), c.answer == QMessageBox::Cancel) << c.what;
    EXPECT_EQ(editor->editor()->toPlainText(),
              c.answer == QMessageBox::Discard ? QStringLiteral("Suggest tags.") : QStringLiteral("Tag by customer."))
        << c.what;
    EXPECT_EQ(core.settings().category_prompt, c.answer == QMessageBox::Save ? "Tag by customer." : "") << c.what;
    if (c.answer == QMessageBox::Cancel) editor->dropEdit();
  }

  exits.clear();
  auto delegate = launch(environmentWith({{"MNUTA_SKIP_ONBOARDING", ""}, {"MNUTA_NO_TRANSCRIBE", ""}}));
  EXPECT_EQ(quitAnswering(*delegate, From::trayMenu, QMessageBox::Cancel), QString()) << "nothing unsaved, nothing asked";
  EXPECT_EQ(exits, QList<int>{0});
}

TEST_F(StartUp, OnboardingBootsOnceWhenFinished) {
  auto delegate = launch(environmentWith({{"MNUTA_NO_TRANSCRIBE", ""}}));
  EXPECT_FALSE(delegate->isBooted());
  EXPECT_EQ(delegate->trayItem(), nullptr) << "nothing of the main interface before onboarding ends";
  windows.finishOnboarding();
  windows.finishOnboarding();
  EXPECT_TRUE(delegate->isBooted());
  EXPECT_EQ(windows.calls().count(QStringLiteral("library.attach")), 1);
}

TEST_F(StartUp, AcceptedInstallEndsTheLaunchBeforeAnyTrayItem) {
  installAccepted = true;
  auto delegate = launch(environmentWith({}));
  EXPECT_FALSE(delegate->isBooted());
  EXPECT_EQ(exits, QList<int>{0});
  EXPECT_EQ(core.callCount("settings_onboarding_complete"), 0U);
}

TEST(DemoModeShortcut, OnlyTheExactChordWithoutCapsLock) {
  const auto all = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;
  struct Case {
    const char* what;
    Qt::KeyboardModifiers modifiers;
    int key;
    quint32 nativeState;
    bool matches;
  };
  const Case cases[] = {
      {"the chord", all, Qt::Key_D, 0, true},
      {"with Caps Lock", all, Qt::Key_D, 0x2, false},
      {"with the keypad", all | Qt::KeypadModifier, Qt::Key_D, 0, false},
      {"without Meta", Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, Qt::Key_D, 0, false},
      {"another key", all, Qt::Key_E, 0, false},
  };
  for (const auto& c : cases) {
    const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, 0, 0, c.nativeState, QStringLiteral("d"));
    EXPECT_EQ(DemoModeShortcut::matches(event), c.matches) << c.what;
  }
}

TEST_F(StartUp, ShortcutFlipsDemoModeRelaunchesAndQuitsElseTheKeyReachesTheField) {
  auto delegate = launch(environmentWith({{"MNUTA_SKIP_ONBOARDING", ""}, {"MNUTA_NO_TRANSCRIBE", ""}}));
  QLineEdit field;
  const auto all = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier;
  QKeyEvent withCapsLock(QEvent::KeyPress, Qt::Key_D, all, 0, 0, 0x2, QStringLiteral("D"));
  QApplication::sendEvent(&field, &withCapsLock);
  EXPECT_EQ(relaunches, 0);
  QKeyEvent chord(QEvent::KeyPress, Qt::Key_D, all, 0, 0, 0, QStringLiteral("d"));
  EXPECT_TRUE(QApplication::sendEvent(&field, &chord));
  EXPECT_EQ(relaunches, 1);
  EXPECT_EQ(exits, QList<int>{0});
  EXPECT_TRUE(defaults.value(QStringLiteral("MnutaDemoMode")).toBool());
}

}  // namespace
}  // namespace minutari::app
