// The shell on the real core, offscreen: the time from launch to the tray item, the time to open the
// popover over a library whose audio folder holds 5,000 files, and the resident memory once idle.
#include "app/settings/SettingsWindowController.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/ControllerSettingsWindows.h"
#include "app/shell/RecordingPopover.h"
#include "app/shell/ShellWindows.h"
#include "app/shell/TrayItem.h"
#include "app/support/UserDefaults.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <string>

namespace {

using namespace minutari::app;

// One library folder and one application for the whole run: the core keeps its database open.
struct Session {
  // Before the application exists: its platform and the core's library folder.
  static bool prepare(const QTemporaryDir& folder) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toUtf8());
    const QString audio = folder.filePath(QStringLiteral("data/Minutari/audio"));
    QDir().mkpath(audio);
    for (int i = 0; i < 5000; ++i) {
      QFile file(QStringLiteral("%1/meeting-%2.mic.opus").arg(audio).arg(i));
      file.open(QIODevice::WriteOnly);
      file.write(QByteArray(1024, 'x'));
    }
    return true;
  }
  QTemporaryDir folder;
  bool prepared = prepare(folder);
  int argc = 1;
  char name[9] = "shell";
  char* argv[2] = {name, nullptr};
  QApplication application{argc, argv};
  UserDefaults defaults{folder.filePath(QStringLiteral("defaults.ini"))};
  RecordingStubWindows windows{true};
  ControllerSettingsWindows settings{&SettingsWindowController::shared};
};

Session& session() {
  static Session* instance = new Session;
  return *instance;
}

std::unique_ptr<AppDelegate> launch() {
  AppDelegate::Services services;
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("MNUTA_SKIP_ONBOARDING"), QString());
  environment.insert(QStringLiteral("MNUTA_NO_TRANSCRIBE"), QString());
  services.environment = environment;
  services.defaults = &session().defaults;
  services.library = &session().windows;
  services.settings = &session().settings;
  services.onboarding = &session().windows;
  services.offerInstall = [] { return false; };
  services.relaunch = [] {};
  services.exit = [](int) {};
  services.openFolder = [](const FilePath&, RevealAnswer answer) { answer(true); };
  auto delegate = std::make_unique<AppDelegate>(std::move(services));
  delegate->applicationDidFinishLaunching();
  return delegate;
}

double residentMegabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0.0;
}

void StartToTray(benchmark::State& state) {
  session();
  for (auto _ : state) {
    auto delegate = launch();
    benchmark::DoNotOptimize(delegate->trayItem());
  }
  state.counters["limit_ms"] = 1000;
}
BENCHMARK(StartToTray)->Unit(benchmark::kMillisecond)->Iterations(5);

void PopoverShownWith5000AudioFiles(benchmark::State& state) {
  session();
  auto delegate = launch();
  for (auto _ : state) {
    delegate->trayItem()->showPopover(QRect(100, 0, 1, 1));
    QApplication::processEvents();
    state.PauseTiming();
    delegate->popover()->hide();
    state.ResumeTiming();
  }
  state.counters["limit_ms"] = 100;
}
BENCHMARK(PopoverShownWith5000AudioFiles)->Unit(benchmark::kMillisecond)->Iterations(20);

void IdleResidentMemory(benchmark::State& state) {
  session();
  auto delegate = launch();
  for (auto _ : state) {
    QApplication::processEvents();
    benchmark::DoNotOptimize(delegate.get());
  }
  state.counters["rss_mb"] = residentMegabytes();
  state.counters["limit_mb"] = 150;
}
BENCHMARK(IdleResidentMemory)->Iterations(1);

}  // namespace
