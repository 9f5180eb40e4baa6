#pragma once

#include <QList>

#include <optional>

namespace minutari::app {

// The pages of the first-run setup, in their order. `done` has no page and no place in the step indicator.
enum class OnboardingStep {
  welcome = 0,
  microphone = 1,
  audioCapture = 2,
  notifications = 3,
  screenRecording = 4,
  whisperModel = 5,
  summaryBackend = 6,
  semanticSearch = 7,
  done = 8
};

// Every step in order, `done` last.
const QList<OnboardingStep>& allOnboardingSteps();
// The step of a raw value; none outside 0..8.
std::optional<OnboardingStep> onboardingStepFromRaw(int raw);

// `checking`: a check or a request is under way.
enum class OnboardingPermissionState { unknown = 0, granted = 1, denied = 2, checking = 3 };

}  // namespace minutari::app
