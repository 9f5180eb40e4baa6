// The Linux permissions against the test services: the shared PulseAudio daemon (a null sink and a sine
// source), daemons of the test's own, dbusmock's notification daemon, and the Xvfb display.
#include "app/onboarding/OnboardingModel.h"
#include "app/platform/permissions/LinuxPermissions.h"
#include "app/system_audio/SystemAudioProbe.h"
#include "tests/app/onboarding/OnboardingBench.h"
#include "tests/app/testing/NotificationBus.h"
#include "tests/app/testing/PulseSinks.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace minutari::app {
namespace {

LinuxPermissions permissionsOn(const QDBusConnection& bus = QDBusConnection::sessionBus()) {
  return LinuxPermissions(bus, [] { return probeSystemAudioCapture(); });
}

TEST(LinuxPermissions, TheTestAudioServerGrantsMicrophoneAndSystemAudio) {
  auto permissions = permissionsOn();
  EXPECT_EQ(permissions.microphone(), PermissionAnswer::granted);
  EXPECT_EQ(permissions.audioCapture(), PermissionAnswer::granted);
}

TEST(LinuxPermissions, TheAudioCaptureProbeStartsNoRecordingOfTheCore) {
  OnboardingBench bench;
  OnboardingModel model(std::make_shared<LinuxPermissions>(permissionsOn()), bench.machine());
  model.probeAudioCapture();
  ASSERT_TRUE(OnboardingBench::settled(model));
  EXPECT_EQ(model.audioCaptureState(), OnboardingPermissionState::granted);
  EXPECT_EQ(model.microphoneState(), OnboardingPermissionState::granted);
  EXPECT_EQ(bench.core.callCount("recording_start"), 0U);
  EXPECT_EQ(bench.core.callCount("recording_mark_failed"), 0U);
}

TEST(LinuxPermissions, ADeadServerAddressGivesUnknown) {
  QTemporaryDir dir;
  const test::ScopedEnv server("PULSE_SERVER", "unix:" + dir.filePath(QStringLiteral("no-server")).toStdString());
  auto permissions = permissionsOn();
  EXPECT_EQ(permissions.microphone(), PermissionAnswer::unknown);
  EXPECT_EQ(permissions.audioCapture(), PermissionAnswer::unknown);
}

TEST(LinuxPermissions, AServerWithoutAnInputGivesAnUnknownMicrophone) {
  test::PrivatePulse server({"module-null-sink sink_name=only_output"});
  auto permissions = permissionsOn();
  EXPECT_EQ(permissions.microphone(), PermissionAnswer::unknown);
  EXPECT_EQ(permissions.audioCapture(), PermissionAnswer::granted);
}

TEST(LinuxPermissions, RefusedAccessReadsAsDenied) {
  EXPECT_EQ(LinuxPermissions::answerForFailure(QStringLiteral("pa_context_connect failed: Access denied")), PermissionAnswer::denied);
  EXPECT_EQ(LinuxPermissions::answerForFailure(QStringLiteral("No Permission to record")), PermissionAnswer::denied);
  EXPECT_EQ(LinuxPermissions::answerForFailure(QStringLiteral("pa_context_connect failed: Connection refused")), PermissionAnswer::unknown);
  EXPECT_EQ(LinuxPermissions::answerForFailure(QStringLiteral("no default output device")), PermissionAnswer::unknown);
}

TEST(LinuxPermissions, NotificationsFollowTheServersActions) {
  test::NotificationBus bus;
  auto permissions = permissionsOn(bus.connection());
  EXPECT_EQ(permissions.notifications(), PermissionAnswer::unknown);
  ASSERT_TRUE(bus.startServer(QStringLiteral("body actions sound")));
  EXPECT_EQ(permissions.notifications(), PermissionAnswer::granted);
  bus.stopServer();
  ASSERT_TRUE(bus.startServer(QStringLiteral("body sound")));
  EXPECT_EQ(permissions.notifications(), PermissionAnswer::denied);
}

TEST(LinuxPermissions, ScreenRecordingNeedsADisplay) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
  auto permissions = permissionsOn();
  EXPECT_EQ(permissions.screenRecording(), PermissionAnswer::granted);
  const test::ScopedEnv noDisplay("DISPLAY", std::nullopt);
  EXPECT_EQ(permissions.screenRecording(), PermissionAnswer::unknown);
}

// Stand-ins of the desktop's settings programs, which write the arguments they were started with.
class SettingsPrograms {
 public:
  explicit SettingsPrograms(const QStringList& programs) : path_("PATH", dir_.path().toStdString()) {
    for (const QString& program : programs) {
      QFile script(dir_.filePath(program));
      script.open(QIODevice::WriteOnly);
      script.write(QStringLiteral("#!/bin/sh\necho \"$@\" > \"%1\"\n").arg(dir_.filePath(program + QStringLiteral(".args"))).toUtf8());
      script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
  }
  QString argumentsOf(const QString& program) const {
    QFile file(dir_.filePath(program + QStringLiteral(".args")));
    if (!test::waitFor([&] { return file.exists() && file.size() > 0; })) return {};
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll()).trimmed();
  }

 private:
  QTemporaryDir dir_;
  test::ScopedEnv path_;
};

TEST(LinuxPermissions, OpensTheVolumeControlsTabsAndTheNotificationSettings) {
  struct Case {
    const char* kind;
    QStringList installed;
    const char* program;
    const char* arguments;
  };
  const Case cases[] = {
      {"microphone", {QStringLiteral("pavucontrol")}, "pavucontrol", "--tab=4"},
      {"audio", {QStringLiteral("pavucontrol")}, "pavucontrol", "--tab=2"},
      {"notifications", {QStringLiteral("gnome-control-center"), QStringLiteral("systemsettings")}, "gnome-control-center", "notifications"},
      {"notifications", {QStringLiteral("systemsettings")}, "systemsettings", "kcm_notifications"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    SettingsPrograms programs(c.installed);
    auto permissions = permissionsOn();
    const QString kind = QString::fromUtf8(c.kind);
    ASSERT_TRUE(permissions.canOpenSystemSettings(kind));
    permissions.openSystemSettings(kind);
    EXPECT_EQ(programs.argumentsOf(QString::fromUtf8(c.program)), QString::fromUtf8(c.arguments));
  }
}

TEST(LinuxPermissions, NothingToOpenWithoutThePrograms) {
  SettingsPrograms programs({QStringLiteral("pavucontrol"), QStringLiteral("gnome-control-center")});
  auto permissions = permissionsOn();
  EXPECT_FALSE(permissions.canOpenSystemSettings(QStringLiteral("screen")));
  EXPECT_FALSE(permissions.canOpenSystemSettings(QStringLiteral("reminders")));
  const SettingsPrograms none({});
  EXPECT_FALSE(permissions.canOpenSystemSettings(QStringLiteral("microphone")));
  EXPECT_FALSE(permissions.canOpenSystemSettings(QStringLiteral("notifications")));
}

}  // namespace
}  // namespace minutari::app
