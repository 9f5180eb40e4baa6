// The library window over the real core and a library of 10,000 finished meetings with 30 transcript lines
// each, views included (offscreen): a change of the sidebar's filter until the middle list is drawn with
// the new meetings (target: p50 and p95 under 100 ms), and one keystroke in the search field until the
// results list is drawn (target: under 50 ms).
#include "app/browser/LibraryContainer.h"
#include "app/browser/LibraryToolbar.h"
#include "app/browser/LibraryWindowController.h"
#include "app/browser/MeetingsList.h"
#include "app/browser/MeetingsPane.h"
#include "app/browser/SearchResultsView.h"
#include "app/bridge/CoreValues.h"
#include "app/recording/RecordingController.h"
#include "app/support/UserDefaults.h"
#include "bench/library_fixture.hpp"
#include "tests/app/testing/SilentTransferDialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QThreadPool>

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace minutari;

constexpr int meeting_count = 10'000;
constexpr int segments_per_meeting = 30;
constexpr int filed_count = 2'000;

std::string meetingID(int m) { return fmt::format("{:08x}-0000-4000-8000-{:012x}", m, m); }

// A library the core refused to fill would time the wrong thing, so the run stops there.
void setUp(const app::CoreOutcome& outcome) {
  if (!outcome.ok) {
    fmt::print(stderr, "setting up the library failed: {}\n", outcome.message.toStdString());
    std::exit(1);
  }
}

void settle() {
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
}

// The library's folder, removed when the process ends.
const bench::ScratchFolder& scratch() {
  static const bench::ScratchFolder folder("minutari-library-window-bench");
  return folder;
}

// The library written before the core's first call, two folders filled through the core, and the window shown.
struct Stage {
  Stage() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    setenv("XDG_DATA_HOME", scratch().path().c_str(), 1);
    const std::filesystem::path library = scratch().path() / "Minutari";
    std::filesystem::create_directories(library);
    {
      auto connection = bench::bulk_connection(library / "db.sqlite");
      bench::BulkTranscripts transcripts(connection);
      for (int m = 0; m < meeting_count; ++m) {
        transcripts.meeting(meetingID(m), 1'700'000'000 + int64_t{m} * 3600);
        for (int s = 0; s < segments_per_meeting; ++s) {
          transcripts.segment(meetingID(m), s * 5000, s * 5000 + 4500, s % 3 == 0 ? "Me" : fmt::format("Speaker {}", 1 + (s + m) % 4),
                              fmt::format("Line {} of meeting {}: we should check the numbers before Friday.", s, m));
        }
      }
      transcripts.commit();
    }
    application = std::make_unique<QApplication>(argc, argv);
    for (const char* name : {"Clients", "Internal"}) setUp(app::takeResult(ffi::library_create_folder(name, 0)));
    const auto folders = app::takeList(ffi::library_list_folders(), [](const ffi::FolderFfiRef& row) { return row.id(); });
    for (int m = 0; m < filed_count; ++m) {
      setUp(app::takeResult(ffi::library_move_meeting_to_folder(meetingID(m * 5), folders[m % 2])));
    }
    clients = folders[0];
    defaults = std::make_unique<app::UserDefaults>(QString::fromStdString((scratch().path() / "defaults.ini").string()));
    app::BrowserServices services;
    services.dialogs = &dialogs;
    services.defaults = defaults.get();
    services.chooseExportFile = [](const QString&, bool) { return std::nullopt; };
    services.reveal = [](const QString&, const app::RevealAnswer&) {};
    recording = std::make_unique<app::RecordingController>();
    controller = std::make_unique<app::LibraryWindowController>(services);
    controller->attach(*recording);
    controller->showLibrary();
    settle();
  }

  int argc = 1;
  char name[32] = "library_window_bench";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<QApplication> application;
  int64_t clients = 0;
  app::test::SilentTransferDialogs dialogs;
  std::unique_ptr<app::UserDefaults> defaults;
  std::unique_ptr<app::RecordingController> recording;
  std::unique_ptr<app::LibraryWindowController> controller;
};

// Never destroyed: Qt keeps its animation timer in thread-local storage that the process's end tears down
// before a function-local static made earlier, and the search field's clear button may still be fading then.
// Widgets destroyed after that timer crash; the process's end takes them along instead.
Stage& stage() {
  static Stage* instance = new Stage;
  return *instance;
}

// Each repetition switches between all meetings and one folder, as a click in the sidebar does.
void BM_filter_change_to_list_shown(benchmark::State& state) {
  Stage& s = stage();
  app::LibraryModel& model = s.controller->model();
  app::MeetingsList* list = s.controller->container()->middle()->meetingsList();
  static bool inFolder = false;
  for (auto _ : state) {
    inFolder = !inFolder;
    const double took = bench::seconds([&] {
      model.list().setFilter(inFolder ? app::LibraryFilter::folder(s.clients) : app::LibraryFilter::all());
      settle();
      list->viewport()->repaint();
    });
    state.SetIterationTime(took);
  }
  state.counters["listed"] = static_cast<double>(model.list().meetings().size());
}
BENCHMARK(BM_filter_change_to_list_shown)
    ->Apply([](benchmark::internal::Benchmark* b) { bench::per_call_percentiles(b, 40); })
    ->UseManualTime();

// Each repetition is one key typed at the end of the query, until the results list is drawn.
void BM_keystroke_to_results_shown(benchmark::State& state) {
  Stage& s = stage();
  QLineEdit* field = s.controller->toolbar()->searchField();
  app::SearchResultsView* results = s.controller->container()->middle()->searchResults();
  static const QString typed = QStringLiteral("check the numbers");
  static qsizetype next = 0;
  for (auto _ : state) {
    if (next == typed.size()) {
      field->clear();
      s.controller->model().search().clearSearch();
      settle();
      next = 0;
    }
    const QChar key = typed.at(next++);
    const double took = bench::seconds([&] {
      QKeyEvent press(QEvent::KeyPress, key == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_A, Qt::NoModifier, QString(key));
      QCoreApplication::sendEvent(field, &press);
      settle();
      results->viewport()->repaint();
    });
    state.SetIterationTime(took);
  }
  state.counters["groups"] = static_cast<double>(s.controller->model().search().searchGroups().size());
}
BENCHMARK(BM_keystroke_to_results_shown)
    ->Apply([](benchmark::internal::Benchmark* b) { bench::per_call_percentiles(b, 60); })
    ->UseManualTime();

}  // namespace
