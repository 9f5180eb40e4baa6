#include "app/onboarding/OnboardingSteps.h"

namespace minutari::app {

const QList<OnboardingStep>& allOnboardingSteps() {
  static const QList<OnboardingStep> steps{
      OnboardingStep::welcome,         OnboardingStep::microphone,   OnboardingStep::audioCapture,
      OnboardingStep::notifications,   OnboardingStep::screenRecording, OnboardingStep::whisperModel,
      OnboardingStep::summaryBackend,  OnboardingStep::semanticSearch,  OnboardingStep::done};
  return steps;
}

std::optional<OnboardingStep> onboardingStepFromRaw(int raw) {
  if (raw < 0 || raw >= allOnboardingSteps().size()) return std::nullopt;
  return allOnboardingSteps().at(raw);
}

}  // namespace minutari::app
