#include "app/settings/SettingsModel.h"
#include "app/settings/SettingsWindow.h"
#include "app/support/UserDefaults.h"
#include "tests/app/screenshots/Screenshots.h"
#include "tests/app/testing/ScriptedKeyStore.h"

#include <QDir>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>

namespace minutari::app {

const char* const offlineModelError =
    "model HTTP GET: Couldn't connect to server: Failed to connect to huggingface.co port 443 after 4 ms: Couldn't "
    "connect to server";

CoreAdjustment semanticModel(uint8_t status, const char* error) {
  return [status, error](fake::FakeCore& core) {
    core.handlers().embedding_model_status = [status] { return status; };
    core.handlers().embedding_model_last_error = [error] { return std::string(error); };
    core.handlers().semantic_backfill_status = [] { return uint8_t{0}; };
  };
}

CoreAdjustment unreachableLocalServer() {
  return [](fake::FakeCore& core) {
    auto settings = core.settings();
    settings.local_server_url = "http://lmstudio.invalid:1234/v1";
    core.setSettings(settings);
    core.handlers().local_server_list_models = [](const std::string&) { return std::vector<std::string>{}; };
    core.handlers().local_server_autodetect = [] { return std::string(); };
  };
}

namespace {

// The settings of someone midway: one Whisper model ready and one downloading, a local model ready, the
// library being indexed, a few meeting apps, and LM Studio installed.
void scriptCore(fake::FakeCore& core, uint8_t backend) {
  core.setSettings({backend, "claude-haiku-4-5", "gpt-4o-mini", 0, 0, "whisper-1", 0, 1, "http://127.0.0.1:1234/v1",
                    "qwen2.5-7b-instruct", 0, "", "Name each speaker from how others address them.", ""});
  core.setRecordWindow(true);
  core.setDetectionApps({{"us.zoom.Zoom", "Zoom", true, true},
                         {"com.github.IsmaelMartinez.teams_for_linux", "Microsoft Teams", true, false},
                         {"com.google.Chrome", "Google Chrome", false, false}});
  core.handlers().settings_set_semantic_search_enabled = [](bool) { return CoreResult{"", true}; };
  core.handlers().settings_semantic_search_enabled = [] { return true; };
  core.handlers().embedding_model_status = [] { return uint8_t{2}; };
  core.handlers().semantic_backfill_status = [] { return uint8_t{1}; };
  core.handlers().semantic_backfill_progress = [] { return 0.62F; };
  core.handlers().whisper_variant_status = [](uint8_t v) -> uint8_t { return v == 0 ? 2 : (v == 2 ? 1 : 0); };
  core.handlers().whisper_variant_download_progress = [](uint8_t v) { return v == 2 ? 0.425F : 0.0F; };
  core.handlers().whisper_variant_size_bytes = [](uint8_t v) { return v == 0 ? int64_t{574000000} : int64_t{0}; };
  core.handlers().whisper_variant_required_ram_bytes = [](uint8_t v) {
    static const int64_t needs[] = {1500000000, 2000000000, 2500000000, 5000000000};
    return needs[v % 4];
  };
  core.handlers().qwen_variant_status = [](uint8_t v) -> uint8_t { return v == 1 ? 2 : (v == 5 ? 3 : 0); };
  core.handlers().qwen_variant_download_error = [](uint8_t v) { return std::string(v == 5 ? offlineModelError : ""); };
  core.handlers().qwen_variant_size_bytes = [](uint8_t v) { return v == 1 ? int64_t{1830000000} : int64_t{0}; };
  core.handlers().qwen_variant_required_ram_bytes = [](uint8_t v) {
    static const int64_t needs[] = {2000000000, 3000000000, 6000000000, 2000000000, 4000000000, 10000000000, 20000000000};
    return needs[v % 7];
  };
  core.handlers().local_server_list_models = [](const std::string&) {
    return std::vector<std::string>{"qwen2.5-7b-instruct", "gemma-3-12b-it"};
  };
  core.handlers().default_summary_prompt = [] {
    return std::string("You summarise meetings. Write a short title, a summary of a few paragraphs and the action "
                       "points, each with its owner when one is named.");
  };
  core.handlers().default_speaker_id_prompt = [] { return std::string("Infer the real names of Speaker 1 and Speaker 2."); };
  core.handlers().default_category_prompt = [] { return std::string("Suggest up to three tags and one folder."); };
}

struct SettingsStage {
  ScriptedKeyStore keys;
  QTemporaryDir home;
  std::unique_ptr<UserDefaults> defaults;
  std::unique_ptr<SettingsModel> model;
  std::unique_ptr<SettingsWindow> window;
};

}  // namespace

Scene settingsScene(fake::FakeCore& core, int tab, uint8_t backend, const CoreAdjustment& adjust, bool demoLibrary) {
  scriptCore(core, backend);
  if (adjust) adjust(core);
  auto stage = std::make_shared<SettingsStage>();
  QDir(stage->home.path()).mkpath(QStringLiteral(".lmstudio"));
  stage->keys.keys.insert(QStringLiteral("anthropic"), QStringLiteral("sk-ant-0123456789"));
  stage->defaults = std::make_unique<UserDefaults>(QDir(stage->home.path()).filePath(QStringLiteral("defaults.ini")));
  stage->defaults->setValue(QStringLiteral("MnutaDemoMode"), demoLibrary);
  stage->model = std::make_unique<SettingsModel>(SettingsModel::Machine{
      &stage->keys, [] { return false; },
      McpRegistration(stage->home.path(), QDir(stage->home.path()).filePath(QStringLiteral("minutari-mcp"))),
      int64_t{17179869184}});
  stage->model->loadFromDisk();
  stage->model->probeLocalServer();
  stage->window = std::make_unique<SettingsWindow>(*stage->model, *stage->defaults);
  stage->window->tabs()->setCurrentIndex(tab);
  // Tall enough for the whole tab, so nothing is hidden below the fold of the picture.
  const auto* page = qobject_cast<QScrollArea*>(stage->window->tabs()->currentWidget());
  const int contentHeight = page->widget()->sizeHint().height() + 90;
  stage->window->resize(640, std::max(560, contentHeight));
  return {stage->window.get(), stage};
}

}  // namespace minutari::app
