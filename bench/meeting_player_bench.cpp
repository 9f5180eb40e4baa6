// The meeting player: how long a ten-minute meeting takes to become playable (with no copies or peaks in
// the cache, and again once they are there), what one system waveform row costs at 1,000 px over a
// transcript of 5,000 segments (against the same row in one colour), and how long a seek takes to be heard
// at the output device.
#include "app/player/MeetingAudioPlayer.h"
#include "app/player/PlayerTimeline.h"
#include "app/detail/SpeakerColor.h"
#include "app/player/WaveformView.h"
#include "app/support/SerialQueue.h"
#include "app/system_audio/SystemTap.h"
#include "core/audio/opus_writer.hpp"
#include "tests/support/audio_signals.hpp"
#include "tests/support/env.hpp"
#include "tests/support/pulse_fixtures.hpp"
#include "tests/support/temp_dir.hpp"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>

namespace {

using minutari::app::MeetingAudioPlayer;
namespace fs = std::filesystem;

constexpr double meetingSecs = 600;

// The process's library folder, audio server and event loop, made once.
struct Environment {
  minutari::test::TempDir home;
  minutari::test::ScopedEnv dataHome{"XDG_DATA_HOME", home.path().string()};
  minutari::test::PrivatePulseServer pulse{{"module-null-sink sink_name=bench_sink rate=48000"}};
  minutari::test::ScopedEnv platform{"QT_QPA_PLATFORM", "offscreen"};
  int argc = 1;
  char name[6] = "bench";
  char* argv[1] = {name};
  QGuiApplication application{argc, argv};
  fs::path mic;
  fs::path sys;

  Environment() {
    // Ten minutes of two tones, stored as the recorder stores them.
    const auto frames = static_cast<size_t>(meetingSecs * 48000);
    for (const auto& [track, hz] : {std::pair{&mic, 220.0}, {&sys, 330.0}}) {
      const auto wav = home / (std::to_string(static_cast<int>(hz)) + ".wav");
      minutari::test::write_wav_i16(wav, 48000, 1, minutari::test::tone_i16(frames, 1, hz, 0.3));
      *track = home / (std::to_string(static_cast<int>(hz)) + ".opus");
      if (!minutari::audio::wav_to_opus(wav, *track)) throw std::runtime_error("cannot encode the track");
    }
  }
  static Environment& get() {
    static Environment environment;
    return environment;
  }
  void dropCaches() const {
    for (const auto& entry : fs::recursive_directory_iterator(home.path())) {
      const auto extension = entry.path().extension();
      if (entry.path().parent_path() != home.path() && (extension == ".wav" || extension == ".peaks"))
        fs::remove(entry.path());
    }
  }
};

bool waitFor(const std::function<bool()>& condition, int limitMs = 60000) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return true;
}

void BM_TimeToPlayable(benchmark::State& state) {
  auto& environment = Environment::get();
  const bool cached = state.range(0) == 1;
  int loads = 0;
  MeetingAudioPlayer player;
  for (auto _ : state) {
    state.PauseTiming();
    if (!cached) environment.dropCaches();
    state.ResumeTiming();
    minutari::app::Meeting meeting;
    meeting.id = QString::number(++loads);
    meeting.playbackMicPath = QString::fromStdString(environment.mic.string());
    meeting.sysPath = QString::fromStdString(environment.sys.string());
    player.load(meeting);
    if (!waitFor([&] { return player.isPlayable() || player.loadError(); }) || player.loadError())
      return state.SkipWithError("the meeting did not load");
    state.PauseTiming();
    if (!waitFor([&] { return !player.isLoadingWaveforms(); })) return state.SkipWithError("the waveforms never loaded");
    state.ResumeTiming();
  }
  state.SetLabel(cached ? "cached" : "uncached");
  state.counters["meeting_s"] = meetingSecs;
}
BENCHMARK(BM_TimeToPlayable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

struct SegmentTiming {
  int64_t startMs;
  int64_t endMs;
  QString speaker;
};

// One row at 1,000 px: 200 bars of 3 + 2, over 800 peaks. The system row looks up the speaker of each bar
// in the transcript; the reference is the microphone row, drawn in one colour.
void BM_WaveformRow(benchmark::State& state) {
  Environment::get();
  const bool bySpeaker = state.range(0) == 1;
  std::vector<SegmentTiming> segments;
  const int64_t segmentMs = static_cast<int64_t>(meetingSecs * 1000) / 5000;
  for (int64_t i = 0; i < 5000; ++i)
    segments.push_back({i * segmentMs, (i + 1) * segmentMs, QStringLiteral("Speaker %1").arg(i % 4 + 1)});
  const QHash<QString, QString> chosen{{QStringLiteral("Speaker 2"), QStringLiteral("#EF4444")}};
  QList<float> peaks;
  for (int i = 0; i < 800; ++i) peaks.append(static_cast<float>(i % 100) / 100.0F);
  minutari::app::WaveformLook look{peaks, 0.4, {}, 3, 2, QColor(Qt::black)};
  if (bySpeaker) {
    look.colorAt = [&](double fraction) {
      const auto speaker = minutari::app::speakerAtFraction(segments, fraction, meetingSecs);
      return speaker ? minutari::app::shownSpeakerColor(*speaker, chosen) : QColor(Qt::gray);
    };
  } else {
    look.colorAt = [&](double) { return minutari::app::shownSpeakerColor(QStringLiteral("Me"), chosen); };
  }
  for (auto _ : state) benchmark::DoNotOptimize(minutari::app::renderWaveform(look, QSize(1000, 30)));
  state.SetLabel(bySpeaker ? "system row, 5000 segments" : "microphone row (reference)");
}
BENCHMARK(BM_WaveformRow)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// From the seek until the output device's monitor carries the sound of the new position: the first half
// of the meeting is silent, the second a steady tone.
void BM_SeekToAudible(benchmark::State& state) {
  auto& environment = Environment::get();
  const auto silentThenTone = environment.home / "seek.wav";
  const auto half = static_cast<size_t>(30 * 48000);
  auto samples = std::vector<int16_t>(half, 0);
  const auto tone = minutari::test::tone_i16(half, 1, 1000, 0.5);
  samples.insert(samples.end(), tone.begin(), tone.end());
  minutari::test::write_wav_i16(silentThenTone, 48000, 1, samples);
  const auto track = environment.home / "seek.opus";
  if (!minutari::audio::wav_to_opus(silentThenTone, track)) return state.SkipWithError("cannot encode the track");

  minutari::app::SystemTap tap;
  if (!tap.activate(minutari::app::TapTarget::allOutput(), 0)) return state.SkipWithError("no monitor to record");
  minutari::app::SerialQueue queue(QStringLiteral("bench monitor"));
  std::atomic<bool> loud{false};
  if (!tap.run(queue, [&](std::span<const float> buffer, minutari::app::SystemTrackTiming::Instant) {
        for (const float sample : buffer) {
          if (std::abs(sample) > 0.2F) loud = true;
        }
      }, {}))
    return state.SkipWithError("cannot record the monitor");

  MeetingAudioPlayer player;
  minutari::app::Meeting meeting;
  meeting.id = QStringLiteral("seek");
  meeting.playbackMicPath = QString::fromStdString(track.string());
  meeting.sysPath = meeting.playbackMicPath;
  player.load(meeting);
  if (!waitFor([&] { return player.isPlayable() || player.loadError(); }) || player.loadError())
    return state.SkipWithError("the meeting did not load");
  player.togglePlayPause();
  for (auto _ : state) {
    state.PauseTiming();
    player.seek(1000);
    // Plays a moment of the quiet part before the jump.
    if (!waitFor([&] { return player.positionSecs() >= 1.15; }, 5000)) return state.SkipWithError("playback never moved");
    loud = false;
    state.ResumeTiming();
    player.seek(45000);
    if (!waitFor([&] { return loud.load(); }, 5000)) return state.SkipWithError("the tone was never heard");
  }
}
BENCHMARK(BM_SeekToAudible)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace
