// The onboarding model over the stand-in core and a scripted permission backend.
#include "tests/app/onboarding/OnboardingBench.h"
#include "tests/app/testing/LoggedMessages.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

namespace minutari::app {
namespace {

using Permission = OnboardingModel::Permission;
using State = OnboardingPermissionState;

TEST(OnboardingSteps, RawValuesOutsideTheStepsGiveNone) {
  EXPECT_EQ(onboardingStepFromRaw(0), OnboardingStep::welcome);
  EXPECT_EQ(onboardingStepFromRaw(7), OnboardingStep::semanticSearch);
  EXPECT_EQ(onboardingStepFromRaw(8), OnboardingStep::done);
  EXPECT_FALSE(onboardingStepFromRaw(-1));
  EXPECT_FALSE(onboardingStepFromRaw(9));
}

TEST(OnboardingModel, LoadsItsOwnSettingsAndChecksThreePermissionsAtCreation) {
  OnboardingBench bench;
  bench.core.setSettings({1, "claude-haiku-4-5", "gpt-4o-mini", 2, 0, "whisper-1", 0, 0, "http://127.0.0.1:1234/v1", "", 1, "", "", ""});
  bench.permissions->hold();
  const auto model = bench.makeModel();
  EXPECT_EQ(model->settings().values().backend, SummaryBackend::local);
  EXPECT_EQ(model->settings().values().whisperModel, WhisperVariantChoice::largeQ5);
  EXPECT_EQ(model->step(), OnboardingStep::welcome);
  EXPECT_EQ(model->microphoneState(), State::checking);
  EXPECT_EQ(model->notificationsState(), State::checking);
  EXPECT_EQ(model->screenRecordingState(), State::checking);
  EXPECT_EQ(model->audioCaptureState(), State::unknown);
  bench.permissions->release();
  ASSERT_TRUE(OnboardingBench::settled(*model));
  EXPECT_EQ(model->microphoneState(), State::granted);
  EXPECT_EQ(bench.permissions->checks(Permission::audioCapture), 0);
}

TEST(OnboardingModel, EachRequestShowsCheckingThenTheAnswer) {
  struct Case {
    Permission permission;
    PermissionAnswer answer;
    State expected;
  };
  const Case cases[] = {
      {Permission::microphone, PermissionAnswer::granted, State::granted},
      {Permission::microphone, PermissionAnswer::denied, State::denied},
      {Permission::microphone, PermissionAnswer::unknown, State::unknown},
      {Permission::audioCapture, PermissionAnswer::granted, State::granted},
      {Permission::audioCapture, PermissionAnswer::denied, State::denied},
      {Permission::audioCapture, PermissionAnswer::unknown, State::unknown},
      {Permission::notifications, PermissionAnswer::granted, State::granted},
      {Permission::notifications, PermissionAnswer::denied, State::denied},
      {Permission::notifications, PermissionAnswer::unknown, State::unknown},
      {Permission::screenRecording, PermissionAnswer::granted, State::granted},
      {Permission::screenRecording, PermissionAnswer::unknown, State::unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.permission) * 10 + static_cast<int>(c.answer));
    OnboardingBench bench;
    const auto model = bench.makeModel();
    ASSERT_TRUE(OnboardingBench::settled(*model));
    bench.permissions->setAnswer(c.permission, c.answer);
    bench.permissions->hold();
    switch (c.permission) {
      case Permission::microphone:
        model->requestMicrophone();
        break;
      case Permission::audioCapture:
        model->probeAudioCapture();
        break;
      case Permission::notifications:
        model->requestNotifications();
        break;
      case Permission::screenRecording:
        model->refreshScreenRecordingState();
        break;
    }
    EXPECT_EQ(model->state(c.permission), State::checking);
    bench.permissions->release();
    ASSERT_TRUE(OnboardingBench::settled(*model));
    EXPECT_EQ(model->state(c.permission), c.expected);
  }
}

TEST(OnboardingModel, ContinueRulePerStep) {
  struct Case {
    OnboardingStep step;
    Permission permission;
    State state;
    bool enabled;
  };
  const Case cases[] = {
      {OnboardingStep::welcome, Permission::microphone, State::unknown, true},
      {OnboardingStep::microphone, Permission::microphone, State::unknown, true},
      {OnboardingStep::microphone, Permission::microphone, State::checking, false},
      {OnboardingStep::microphone, Permission::microphone, State::granted, true},
      {OnboardingStep::microphone, Permission::microphone, State::denied, true},
      {OnboardingStep::audioCapture, Permission::audioCapture, State::unknown, true},
      {OnboardingStep::audioCapture, Permission::audioCapture, State::checking, false},
      {OnboardingStep::audioCapture, Permission::audioCapture, State::denied, true},
      {OnboardingStep::notifications, Permission::notifications, State::checking, false},
      {OnboardingStep::notifications, Permission::notifications, State::denied, true},
      {OnboardingStep::notifications, Permission::notifications, State::unknown, true},
      {OnboardingStep::screenRecording, Permission::screenRecording, State::checking, true},
      {OnboardingStep::whisperModel, Permission::microphone, State::unknown, true},
      {OnboardingStep::summaryBackend, Permission::microphone, State::checking, true},
      {OnboardingStep::semanticSearch, Permission::notifications, State::checking, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step) * 10 + static_cast<int>(c.state));
    OnboardingBench bench;
    const auto model = bench.makeModel();
    ASSERT_TRUE(OnboardingBench::settled(*model));
    while (model->step() != c.step) model->next();
    const PermissionAnswer answer = c.state == State::granted  ? PermissionAnswer::granted
                                    : c.state == State::denied ? PermissionAnswer::denied
                                                               : PermissionAnswer::unknown;
    bench.permissions->setAnswer(c.permission, answer);
    if (c.state == State::checking) bench.permissions->hold();
    if (c.permission == Permission::audioCapture) {
      model->probeAudioCapture();
    } else {
      model->refreshAllPermissionStates();
    }
    if (c.state != State::checking) {
      ASSERT_TRUE(OnboardingBench::settled(*model));
    }
    ASSERT_EQ(model->state(c.permission), c.state);
    EXPECT_EQ(model->continueEnabled(), c.enabled);
    bench.permissions->release();
  }
}

TEST(OnboardingModel, RecheckLeavesTheAudioCaptureProbesAnswer) {
  OnboardingBench bench;
  const auto model = bench.makeModel();
  model->probeAudioCapture();
  ASSERT_TRUE(OnboardingBench::settled(*model));
  ASSERT_EQ(model->audioCaptureState(), State::granted);
  bench.permissions->setAll(PermissionAnswer::denied);
  model->refreshAllPermissionStates();
  ASSERT_TRUE(OnboardingBench::settled(*model));
  EXPECT_EQ(model->microphoneState(), State::denied);
  EXPECT_EQ(model->audioCaptureState(), State::granted);
  EXPECT_EQ(bench.permissions->checks(Permission::audioCapture), 1);
}

TEST(OnboardingModel, OnlyTheLatestCheckOfAPermissionCounts) {
  OnboardingBench bench;
  const auto model = bench.makeModel();
  ASSERT_TRUE(OnboardingBench::settled(*model));
  bench.permissions->hold();
  model->requestMicrophone();
  model->requestMicrophone();
  bench.permissions->setAnswer(Permission::microphone, PermissionAnswer::denied);
  bench.permissions->release();
  ASSERT_TRUE(OnboardingBench::settled(*model));
  EXPECT_EQ(model->microphoneState(), State::denied);
}

TEST(OnboardingModel, BackAndNextStopAtTheEnds) {
  OnboardingBench bench;
  const auto model = bench.makeModel();
  model->back();
  EXPECT_EQ(model->step(), OnboardingStep::welcome);
  for (int i = 0; i < 12; ++i) model->next();
  EXPECT_EQ(model->step(), OnboardingStep::done);
  model->back();
  EXPECT_EQ(model->step(), OnboardingStep::semanticSearch);
}

TEST(OnboardingModel, FinishSavesStoresTheFlagAndEndsOnce) {
  OnboardingBench bench;
  const auto model = bench.makeModel();
  SettingsValues values = model->settings().values();
  values.backend = SummaryBackend::openai;
  values.openaiKey = QStringLiteral("sk-typed");
  model->settings().setValues(values);
  model->finish();
  model->finish();
  EXPECT_TRUE(model->finished());
  EXPECT_TRUE(bench.core.callCount("settings_set_onboarding_complete") == 1);
  EXPECT_EQ(bench.core.settings().summary_backend, 3);
  EXPECT_EQ(bench.keys.keys.value(QStringLiteral("openai")), QStringLiteral("sk-typed"));
  EXPECT_TRUE(ffi::settings_onboarding_complete());
}

TEST(OnboardingModel, FinishEndsTheRunWhenTheCoreRefusesTheFlag) {
  OnboardingBench bench;
  bench.core.handlers().settings_set_onboarding_complete = [](bool) { return CoreResult{"settings file is read-only", false}; };
  const auto model = bench.makeModel();
  test::LoggedMessages log;
  model->finish();
  EXPECT_TRUE(model->finished());
  EXPECT_TRUE(log.contains(QStringLiteral("settings_set_onboarding_complete refused: settings file is read-only")));
}

TEST(OnboardingModel, OpensOnlyWhatTheDesktopHas) {
  OnboardingBench bench;
  const auto model = bench.makeModel();
  EXPECT_TRUE(model->canOpenSystemSettings(QStringLiteral("audio")));
  EXPECT_FALSE(model->canOpenSystemSettings(QStringLiteral("screen")));
  model->openSystemSettings(QStringLiteral("audio"));
  EXPECT_EQ(bench.permissions->opened, QStringList{QStringLiteral("audio")});
}

}  // namespace
}  // namespace minutari::app
