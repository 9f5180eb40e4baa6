// Reading names from the window video of an hour-long meeting, as the recorder does after a recording: a
// generated 60-minute gallery video (four name tiles, the speaker's frame moving every 20 s, HEVC in MP4
// like the window recorder's files, keyframes 25 s apart) read with FFmpeg and Tesseract and handed to the
// real core for a demo meeting with far-side turns. Prints the wall time, the frames analysed per second
// and the process's peak resident memory.
#include "app/bridge/CoreValues.h"
#include "app/library/MeetingVideoNames.h"
#include "tests/app/testing/MeetingVideoFixture.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>

namespace {

using namespace minutari::app;

double peakRssMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void attributeHourLongMeeting(benchmark::State& state) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "meeting_video_names_bench";
  char* argv[] = {name, nullptr};
  QGuiApplication application(argc, argv);
  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", home.path().toUtf8());
  if (!takeResult(minutari::ffi::demo_mode_enable()).ok) return state.SkipWithError("no demo library");
  const QString meetingID = QStringLiteral("demo-01");

  const GalleryVideo gallery{.names = {QStringLiteral("Anna Schmidt"), QStringLiteral("Boris Petrov"),
                                       QStringLiteral("Мария Петрова"), QStringLiteral("David Chen")},
                             .seconds = 3600,
                             .turnSeconds = 20,
                             .framesPerSecond = 2};
  const QString videoPath = home.filePath(QStringLiteral("window.mp4"));
  if (auto written = writeMeetingVideo(videoPath, gallery); !written) return state.SkipWithError(written.error().toStdString().c_str());

  const int frames = static_cast<int>(MeetingVideoNames::adaptiveTimes(meetingID, gallery.seconds, 70, 320).size());
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::optional<int> applied = MeetingVideoNames().attributeNow(meetingID, videoPath, 70, 320);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!applied) return state.SkipWithError("the reading gave nothing");
    state.SetIterationTime(wall);
    state.counters["wall_s"] = wall;
    state.counters["frames"] = frames;
    state.counters["frames_per_s"] = frames / wall;
  }
  state.counters["peak_RSS_MB"] = peakRssMegabytes();
}

BENCHMARK(attributeHourLongMeeting)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
