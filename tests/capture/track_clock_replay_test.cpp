// The track's clock on deliveries recorded from real runs: each trace is the debug log of one track's
// deliveries ("minutari_core::capture::deliveries" at debug level; `grep 'delivery track=system' app.log |
// gzip`), so that placement seen going wrong on any machine can be replayed here. Whatever the server did, the
// track must end as far behind real time as it ran before the fault, with silence only where audio was lost.
#include "core/capture/track_clock.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace minutari::capture {
namespace {

constexpr uint32_t rate = 48000;

struct Delivery {
  TrackClock::Instant at;
  uint64_t frames;
  uint64_t held;
};

// The deliveries of one track, as logged, from a gzipped trace.
std::optional<std::vector<Delivery>> readTrace(const std::filesystem::path& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  static const std::regex line_pattern(R"(delivery track=\w+ at=(\d+) frames=(\d+) held=(\d+))");
  std::vector<Delivery> deliveries;
  std::array<char, 512> line{};
  std::cmatch found;
  while (gzgets(file, line.data(), static_cast<int>(line.size())) != nullptr) {
    if (!std::regex_search(line.data(), found, line_pattern)) continue;
    deliveries.push_back({TrackClock::Instant(std::stoll(found[1].str())), std::stoull(found[2].str()),
                          std::stoull(found[3].str())});
  }
  gzclose(file);
  return deliveries;
}

double seconds(uint64_t frames) { return static_cast<double>(frames) / rate; }

// How far a track of `frames` lags real time at `at`, counted from the capture of the trace's first frame.
double lagAt(const std::vector<Delivery>& trace, TrackClock::Instant at, uint64_t frames) {
  const double began = std::chrono::duration<double>(trace.front().at).count() - seconds(trace.front().frames);
  return std::chrono::duration<double>(at).count() - began - seconds(frames);
}

struct Case {
  const char* trace;
  // Where the fault began, in seconds of arrival after the first delivery: the lag before it is the track's own.
  double faultAfter;
  // Stretches of silence for audio that never came.
  size_t fills;
};

TEST(TrackClockReplay, ARecordedTrackEndsAsFarBehindAsItRanBeforeTheFault) {
  const std::vector<Case> cases{
      // PulseAudio stalled 30 s on a loaded machine: the tap's backlog came 0.41 s short, its queue full...
      {"pulseaudio-stall-30s-system", 10.0, 1},
      // ...while the microphone's, the same length in bytes of a smaller stream, held the whole stall.
      {"pulseaudio-stall-30s-microphone", 10.0, 0},
  };
  for (const Case& replayed : cases) {
    SCOPED_TRACE(replayed.trace);
    const auto trace = readTrace(std::filesystem::path(MINUTARI_TEST_DATA_DIR) / "deliveries" /
                                 (std::string(replayed.trace) + ".trace.gz"));
    ASSERT_TRUE(trace && !trace->empty());

    double lagBefore = 1e9;
    uint64_t delivered = 0;
    for (const Delivery& delivery : *trace) {
      delivered += delivery.frames;
      if (std::chrono::duration<double>(delivery.at - trace->front().at).count() < replayed.faultAfter)
        lagBefore = std::min(lagBefore, lagAt(*trace, delivery.at, delivered));
    }

    TrackClock clock(rate, "replayed");
    clock.begin();
    uint64_t placed = 0;
    uint64_t audio = 0;
    size_t fills = 0;
    const auto place = [&](const TrackClock::Steps& steps) {
      for (const TrackClock::Step& step : steps) {
        placed += step.frames;
        if (step.kind == TrackClock::Step::Kind::audio) audio += step.frames;
        if (step.kind == TrackClock::Step::Kind::missed) ++fills;
      }
    };
    for (const Delivery& delivery : *trace) place(clock.arrived(delivery.frames, delivery.at, delivery.held));
    place(clock.finish());

    EXPECT_EQ(audio, delivered);
    EXPECT_EQ(fills, replayed.fills);
    const double lagAfter = lagAt(*trace, trace->back().at, placed);
    std::printf("%s: lag %+.3f s before the fault, %+.3f s at the end; %.3f s delivered, %.3f s of silence\n",
                replayed.trace, lagBefore, lagAfter, seconds(delivered), seconds(placed - audio));
    EXPECT_NEAR(lagAfter, lagBefore, 0.05);
  }
}

}  // namespace
}  // namespace minutari::capture
