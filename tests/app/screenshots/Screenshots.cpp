#include "tests/app/screenshots/Screenshots.h"

namespace minutari::app {

const std::vector<Screenshot>& allScreenshots() {
  // One line per window or state to look at.
  static const std::vector<Screenshot> screenshots{
      {"settings-general", [](fake::FakeCore& core) { return settingsScene(core, 0, 1); }},
      {"settings-transcription", [](fake::FakeCore& core) { return settingsScene(core, 1, 1); }},
      {"settings-summary-off", [](fake::FakeCore& core) { return settingsScene(core, 2, 0); }},
      {"settings-summary-local", [](fake::FakeCore& core) { return settingsScene(core, 2, 1); }},
      {"settings-summary-anthropic", [](fake::FakeCore& core) { return settingsScene(core, 2, 2); }},
      {"settings-summary-openai", [](fake::FakeCore& core) { return settingsScene(core, 2, 3); }},
      {"settings-summary-lmstudio", [](fake::FakeCore& core) { return settingsScene(core, 2, 4); }},
      {"settings-integrations", [](fake::FakeCore& core) { return settingsScene(core, 3, 1); }},
      {"onboarding-welcome", [](fake::FakeCore& core) { return onboardingScene(core, OnboardingStep::welcome, PermissionAnswer::granted, 0); }},
      {"onboarding-microphone-unknown", [](fake::FakeCore& core) { return onboardingScene(core, OnboardingStep::microphone, PermissionAnswer::unknown, 0); }},
      {"onboarding-microphone-checking", [](fake::FakeCore& core) { return onboardingScene(core, OnboardingStep::microphone, std::nullopt, 0); }},
      {"onboarding-microphone-granted", [](fake::FakeCore& core) { return onboardingScene(core, OnboardingStep::microphone, PermissionAnswer::granted, 0); }},
      {"onboarding-microphone-denied", [](fake::FakeCore& core) { return onboardingScene(core, OnboardingStep::microphone, PermissionAnswer::denied, 0); }},
      {"onboarding-audio-unknown", [](fake::FakeCore& core) { return onboardingScene(core, OnboardingStep::audioCapture, PermissionAnswer::unknown, 0); }},
      {"onboarding-audio-checking", [](fake::FakeCore& core) { return onboardingScene(core, OnboardingStep::audioCapture, std::nullopt, 0); }},
      {"onboarding-audio-granted", [](fake::FakeCore& core) { return onboardingScene(core, OnboardingStep::audioCapture, PermissionAnswer::granted, 0); }},
      {"onboarding-audio-denied", [](fake::FakeCore& core) { return onboardingScene(core, OnboardingStep::audioCapture, PermissionAnswer::denied, 0); }},
      {"onboarding-notifications-unknown", [](fake::FakeCore& core) { return onboardingScene(core, OnboardingStep::notifications, PermissionAnswer::unknown, 0); }},
      {"onboarding-notifications-checking", [](fake::FakeCore& core) { return onboardingScene(core, OnboardingStep::notifications, std::nullopt, 0); }},
      {"onboarding-notifications-granted", [](fake::FakeCore& core) { return onboardingScene(core, OnboardingStep::notifications, PermissionAnswer::granted, 0); }},
      {"onboarding-notifications-denied", [](fake::FakeCore& core) { return onboardingScene(core, OnboardingStep::notifications, PermissionAnswer::denied, 0); }},
      {"onboarding-screen-off", [](fake::FakeCore& core) { return onboardingScene(core, OnboardingStep::screenRecording, PermissionAnswer::unknown, 0, false); }},
      {"onboarding-screen-unknown", [](fake::FakeCore& core) { return onboardingScene(core, OnboardingStep::screenRecording, PermissionAnswer::unknown, 0); }},
      {"onboarding-screen-checking", [](fake::FakeCore& core) { return onboardingScene(core, OnboardingStep::screenRecording, std::nullopt, 0); }},
      {"onboarding-screen-granted", [](fake::FakeCore& core) { return onboardingScene(core, OnboardingStep::screenRecording, PermissionAnswer::granted, 0); }},
      {"onboarding-whisper", [](fake::FakeCore& core) { return onboardingScene(core, OnboardingStep::whisperModel, PermissionAnswer::granted, 0); }},
      {"onboarding-summary-off", [](fake::FakeCore& core) { return onboardingScene(core, OnboardingStep::summaryBackend, PermissionAnswer::granted, 0); }},
      {"onboarding-summary-local", [](fake::FakeCore& core) { return onboardingScene(core, OnboardingStep::summaryBackend, PermissionAnswer::granted, 1); }},
      {"onboarding-summary-anthropic", [](fake::FakeCore& core) { return onboardingScene(core, OnboardingStep::summaryBackend, PermissionAnswer::granted, 2); }},
      {"onboarding-summary-openai", [](fake::FakeCore& core) { return onboardingScene(core, OnboardingStep::summaryBackend, PermissionAnswer::granted, 3); }},
      {"onboarding-summary-lmstudio", [](fake::FakeCore& core) { return onboardingScene(core, OnboardingStep::summaryBackend, PermissionAnswer::granted, 4); }},
      {"onboarding-semantic", [](fake::FakeCore& core) { return onboardingScene(core, OnboardingStep::semanticSearch, PermissionAnswer::granted, 0); }},
      {"popover-idle", [](fake::FakeCore&) { return popoverScene(Phase::idle, false); }},
      {"popover-preparing", [](fake::FakeCore&) { return popoverScene(Phase::preparing, false); }},
      {"popover-recording", [](fake::FakeCore&) { return popoverScene(Phase::recording, false); }},
      {"popover-stopping", [](fake::FakeCore&) { return popoverScene(Phase::stopping, false); }},
      {"popover-finalizing", [](fake::FakeCore&) { return popoverScene(Phase::finalizing, false); }},
      {"popover-done", [](fake::FakeCore&) { return popoverScene(Phase::done, false); }},
      {"popover-failed", [](fake::FakeCore&) { return popoverScene(Phase::failed, false); }},
      {"popover-banners", [](fake::FakeCore&) { return popoverScene(Phase::recording, true); }},
      {"detail-placeholder", [](fake::FakeCore& core) { return detailScene(core, false); }},
      {"detail-meeting", [](fake::FakeCore& core) { return detailScene(core, true); }},
      {"detail-summary", [](fake::FakeCore& core) { return detailPanelScene(core, DetailPanelScene::summary); }},
      {"detail-tags", [](fake::FakeCore& core) { return detailPanelScene(core, DetailPanelScene::tags); }},
      {"detail-category-suggestions",
       [](fake::FakeCore& core) { return detailPanelScene(core, DetailPanelScene::categorySuggestions); }},
      {"detail-speaker-suggestions",
       [](fake::FakeCore& core) { return detailPanelScene(core, DetailPanelScene::speakerSuggestions); }},
      {"detail-rename-sheet", [](fake::FakeCore& core) { return detailPanelScene(core, DetailPanelScene::renameSheet); }},
  };
  return screenshots;
}

}  // namespace minutari::app
