#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/OnboardingView.h"
#include "app/onboarding/OnboardingWindowController.h"
#include "tests/app/screenshots/Screenshots.h"
#include "tests/app/testing/ScriptedKeyStore.h"
#include "tests/app/testing/ScriptedPermissions.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace minutari::app {

namespace {

// Someone midway through the setup: one Whisper model ready, one downloading, one too big for the
// machine; a local language model ready; the library being indexed.
void scriptCore(fake::FakeCore& core, uint8_t backend) {
  core.setSettings({backend, "claude-haiku-4-5", "gpt-4o-mini", 0, 0, "whisper-1", 0, 1, "http://127.0.0.1:1234/v1",
                    "", 0, "", "", ""});
  // The large model's download failed: the machine is offline.
  core.handlers().whisper_variant_status = [](uint8_t v) -> uint8_t { return v == 0 ? 2 : (v == 2 ? 1 : (v == 3 ? 3 : 0)); };
  core.handlers().whisper_variant_download_error = [](uint8_t v) { return std::string(v == 3 ? offlineModelError : ""); };
  core.handlers().whisper_variant_download_progress = [](uint8_t v) { return v == 2 ? 0.425F : 0.0F; };
  core.handlers().whisper_variant_required_ram_bytes = [](uint8_t v) {
    static const int64_t needs[] = {1500000000, 2000000000, 2500000000, 7000000000};
    return needs[v % 4];
  };
  core.handlers().qwen_variant_status = [](uint8_t v) -> uint8_t { return v == 1 ? 2 : (v == 5 ? 3 : 0); };
  core.handlers().qwen_variant_required_ram_bytes = [](uint8_t v) {
    static const int64_t needs[] = {2000000000, 3000000000, 6000000000, 2000000000, 4000000000, 7000000000, 20000000000};
    return needs[v % 7];
  };
  core.handlers().embedding_model_status = [] { return uint8_t{2}; };
  core.handlers().semantic_backfill_status = [] { return uint8_t{1}; };
  core.handlers().semantic_backfill_progress = [] { return 0.62F; };
}

struct OnboardingStage {
  ~OnboardingStage() { permissions->release(); }

  ScriptedKeyStore keys;
  QTemporaryDir home;
  std::shared_ptr<ScriptedPermissions> permissions = std::make_shared<ScriptedPermissions>();
  std::unique_ptr<OnboardingModel> model;
  std::unique_ptr<OnboardingView> view;
};

}  // namespace

Scene onboardingScene(fake::FakeCore& core, OnboardingStep step, std::optional<PermissionAnswer> answer,
                      uint8_t backend, bool recordWindow, const CoreAdjustment& adjust) {
  scriptCore(core, backend);
  if (adjust) adjust(core);
  auto stage = std::make_shared<OnboardingStage>();
  stage->permissions->setAll(answer.value_or(PermissionAnswer::granted));
  if (!answer) stage->permissions->hold();
  stage->keys.keys.insert(QStringLiteral("anthropic"), QStringLiteral("sk-ant-0123456789"));
  stage->model = std::make_unique<OnboardingModel>(
      stage->permissions,
      SettingsModel::Machine{&stage->keys, [] { return true; },
                             McpRegistration(stage->home.path(), QDir(stage->home.path()).filePath(QStringLiteral("minutari-mcp"))),
                             int64_t{8589934592}});
  stage->model->settings().setRecordWindow(recordWindow);
  if (step == OnboardingStep::audioCapture) stage->model->probeAudioCapture();
  while (stage->model->step() != step) stage->model->next();
  stage->view = std::make_unique<OnboardingView>(*stage->model);
  stage->view->setWindowTitle(QStringLiteral("Welcome to Minutari"));
  stage->view->resize(OnboardingWindowController::windowSize(QGuiApplication::primaryScreen()));
  return {stage->view.get(), stage, !answer};
}

}  // namespace minutari::app
