// The settings window over the real core in a temporary library: how long showing it takes (its refresh
// of every model's state and the meeting apps, then the layout and paint of the first frame) against a
// budget of 100 ms, and how long one tick of each download poll takes against a budget of 5 ms.
#include "app/settings/SettingsModel.h"
#include "app/settings/SettingsWindow.h"
#include "app/support/UserDefaults.h"
#include "tests/app/testing/ScriptedKeyStore.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace {

using minutari::app::SettingsModel;

// One application, one library and one settings model for the whole run.
struct Stage {
  Stage() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_DATA_HOME", library.path().toUtf8());
    static int argc = 1;
    static char name[] = "settings_window_bench";
    static char* argv[] = {name, nullptr};
    application = std::make_unique<QApplication>(argc, argv);
    defaults = std::make_unique<minutari::app::UserDefaults>(QDir(library.path()).filePath(QStringLiteral("defaults.ini")));
    model = std::make_unique<SettingsModel>(SettingsModel::Machine{
        &keys, [] { return true; }, minutari::app::McpRegistration(library.path(), library.filePath(QStringLiteral("mcp"))),
        int64_t{16000000000}});
    model->loadFromDisk();
    window = std::make_unique<minutari::app::SettingsWindow>(*model, *defaults);
  }

  QTemporaryDir library;
  minutari::app::ScriptedKeyStore keys;
  std::unique_ptr<QApplication> application;
  std::unique_ptr<minutari::app::UserDefaults> defaults;
  std::unique_ptr<SettingsModel> model;
  std::unique_ptr<minutari::app::SettingsWindow> window;
};

Stage& stage() {
  static Stage* instance = new Stage;
  return *instance;
}

void BM_ShowSettingsWindow(benchmark::State& state) {
  Stage& s = stage();
  std::chrono::duration<double, std::milli> shown{};
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    s.window->show();
    s.window->repaint();
    QCoreApplication::processEvents();
    shown += std::chrono::steady_clock::now() - start;
    state.PauseTiming();
    s.window->hide();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  const double perShow = shown.count() / static_cast<double>(state.iterations());
  state.counters["show_ms"] = perShow;
  state.counters["of_100ms_budget"] = perShow / 100.0;
}
BENCHMARK(BM_ShowSettingsWindow)->Unit(benchmark::kMillisecond);

// The largest poll: seven local language models, four calls each.
void BM_PollTick(benchmark::State& state) {
  Stage& s = stage();
  minutari::app::SelfStoppingPoll& poll = s.model->qwenPoll();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) poll.tick();
  const std::chrono::duration<double, std::milli> ticking = std::chrono::steady_clock::now() - start;
  const double perTick = ticking.count() / static_cast<double>(state.iterations());
  state.counters["tick_ms"] = perTick;
  state.counters["of_5ms_budget"] = perTick / 5.0;
}
BENCHMARK(BM_PollTick)->Unit(benchmark::kMicrosecond);

}  // namespace
