// Records a busy window for a minute on two cores and reports what the capture costs: pictures dropped
// while the encoder was busy, encode time per picture (median, 99th percentile) and CPU use. The window is
// a test window on an Xvfb display of the benchmark's own; MINUTARI_WINDOW_BENCH_SECONDS shortens the run.
#include "app/platform/x11/X11WindowGrabber.h"
#include "app/window_capture/WindowCaptureSession.h"
#include "app/window_capture/WindowRanking.h"

#include <benchmark/benchmark.h>

#include <QProcess>
#include <QTemporaryDir>

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using namespace minutari::app;

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// An Xvfb display large enough for a 1920 × 1080 window, for as long as the object lives.
class Display {
 public:
  Display() {
    xvfb_.setProcessChannelMode(QProcess::SeparateChannels);
    xvfb_.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec Xvfb -displayfd 1 -screen 0 2560x1440x24 -nolisten tcp")});
    if (xvfb_.waitForReadyRead(10000)) qputenv("DISPLAY", ":" + xvfb_.readLine().trimmed());
  }
  ~Display() {
    xvfb_.terminate();
    xvfb_.waitForFinished(5000);
  }

 private:
  QProcess xvfb_;
};

void recordBusyWindow(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const int seconds = qEnvironmentVariableIsSet("MINUTARI_WINDOW_BENCH_SECONDS")
                          ? qEnvironmentVariableIntValue("MINUTARI_WINDOW_BENCH_SECONDS")
                          : 60;
  cpu_set_t twoCores;
  CPU_ZERO(&twoCores);
  CPU_SET(0, &twoCores);
  CPU_SET(1, &twoCores);
  sched_setaffinity(0, sizeof twoCores, &twoCores);

  Display display;
  QProcess window;
  window.start(QStringLiteral(MINUTARI_WINDOW_PROBE),
               {QStringLiteral("Busy"), QString::number(width), QString::number(height), QStringLiteral("--animate")});
  if (!window.waitForReadyRead(10000)) {
    state.SkipWithError("no test window");
    return;
  }
  const quint32 id = window.readLine().trimmed().toUInt();
  QTemporaryDir dir;
  for (auto _ : state) {
    auto grabber = X11WindowGrabber::open(id);
    if (!grabber) {
      state.SkipWithError(grabber.error().toStdString().c_str());
      break;
    }
    const QSize pixels = videoPixelSize(QSizeF(width, height));
    auto session = WindowCaptureSession::start(std::move(*grabber), pixels, dir.filePath(QStringLiteral("busy.mp4")));
    if (!session) {
      state.SkipWithError(session.error().toStdString().c_str());
      break;
    }
    const double cpuBefore = cpuSeconds();
    const auto began = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    (*session)->finish();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const double cpu = cpuSeconds() - cpuBefore;

    CaptureStatistics statistics = (*session)->statistics();
    std::vector<qint64>& encode = statistics.encodeMicros;
    std::ranges::sort(encode);
    auto percentile = [&](double p) {
      return encode.empty() ? 0.0 : encode[static_cast<size_t>(p * static_cast<double>(encode.size() - 1))] / 1000.0;
    };
    state.counters["video_px"] = pixels.width() * pixels.height();
    state.counters["frames"] = static_cast<double>(encode.size());
    state.counters["dropped"] = statistics.dropped;
    state.counters["encode_median_ms"] = percentile(0.5);
    state.counters["encode_p99_ms"] = percentile(0.99);
    state.counters["cpu_percent_of_one_core"] = 100 * cpu / wall;
  }
  window.kill();
  window.waitForFinished(5000);
}

BENCHMARK(recordBusyWindow)->Args({960, 540})->Args({1920, 1080})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
