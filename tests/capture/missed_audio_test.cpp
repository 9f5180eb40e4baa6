#include "core/capture/missed_audio.hpp"

#include "core/audio/output_file.hpp"
#include "core/audio/wav_reader.hpp"
#include "core/audio/wav_writer.hpp"
#include "tests/support/audio_signals.hpp"
#include "tests/support/file_names.hpp"
#include "tests/support/ogg_pages.hpp"
#include "tests/support/temp_dir.hpp"

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <numeric>
#include <string>
#include <vector>

namespace minutari::capture {
namespace {

constexpr uint32_t rate = 48'000;
constexpr uint64_t buffer_frames = 960;  // 20 ms, as the server hands them over
constexpr double buffer_seconds = 0.02;

// A stretch in which the track's buffers stopped coming: the server kept the first `kept` seconds of it and
// hands them over afterwards `drain_pace` times as fast as real time, together with what comes meanwhile.
struct Stall {
  double at;
  double length;
  double kept;
  double drain_pace;
};

struct Delivery {
  std::vector<Arrival> arrivals;
  // The frames written when each stall's backlog had drained: where its silence belongs.
  std::vector<uint64_t> drained_at;
};

// A track's arrivals over `seconds` through the stalls, its buffers 30 ms late give or take a jittery 8 ms,
// kept as the recorder keeps them. A device whose clock is `drift` slow against the machine's (fast when
// below 0) hands over its seconds of audio that much later.
Delivery deliver(double seconds, std::vector<Stall> stalls, double drift = 0.0) {
  ArrivalLog log(rate);
  Delivery delivery;
  uint64_t frames = 0;
  unsigned jitter = 1;
  const auto arrive = [&](double at) {
    frames += buffer_frames;
    jitter = jitter * 1103515245U + 12345U;
    log.add({.frames = frames, .at = 1000.0 + at * (1.0 + drift) + 0.030 + static_cast<double>((jitter >> 16) % 17) / 1000.0 - 0.008});
  };
  double now = 0.0;
  for (const Stall& stall : stalls) {
    for (; now < stall.at && now < seconds; now += buffer_seconds) arrive(now);
    if (now >= seconds) break;
    now = stall.at + stall.length;
    // The backlog and what comes while it drains, buffer by buffer at the faster pace.
    double backlog = stall.kept;
    for (; backlog > 0.0 && now < seconds; backlog -= buffer_seconds * (1.0 - 1.0 / stall.drain_pace)) {
      arrive(now);
      now += buffer_seconds / stall.drain_pace;
    }
    if (backlog <= 0.0) delivery.drained_at.push_back(frames);
  }
  for (; now < seconds; now += buffer_seconds) arrive(now);
  delivery.arrivals = log.arrivals();
  return delivery;
}

struct Case {
  std::string name;
  double seconds;
  std::vector<Stall> stalls;
  // Seconds of silence owed for each stall that gets some.
  std::vector<double> missed;
  double drift = 0.0;
};

class MissedAudioCase : public ::testing::TestWithParam<Case> {};

TEST_P(MissedAudioCase, SilenceGoesWhereTheBacklogEndsForTheAudioLost) {
  const Case& c = GetParam();
  const Delivery delivery = deliver(c.seconds, c.stalls, c.drift);
  const auto missed = missed_audio(delivery.arrivals, rate);
  ASSERT_EQ(missed.size(), c.missed.size());
  for (size_t i = 0; i < missed.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(missed[i].frames) / rate, c.missed[i], 0.05) << "stall " << i;
    // Within the buffers kept around the backlog's end.
    EXPECT_NEAR(static_cast<double>(missed[i].at) / rate, static_cast<double>(delivery.drained_at.at(i)) / rate, 0.12)
        << "stall " << i;
  }
  // The sparse account of a long track stays small.
  EXPECT_LT(delivery.arrivals.size(), static_cast<size_t>(c.seconds * 12) + 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Deliveries, MissedAudioCase,
    ::testing::Values(
        Case{"steady_delivery_with_jitter", 600.0, {}, {}},
        Case{"backlog_in_one_burst", 60.0, {{10.0, 15.0, 11.0, 1000.0}}, {4.0}},
        Case{"backlog_a_little_faster_than_real_time", 240.0, {{10.0, 15.0, 11.0, 1.1}}, {4.0}},
        Case{"nothing_kept", 60.0, {{10.0, 15.0, 0.0, 1.0}}, {15.0}},
        Case{"two_stalls", 120.0, {{10.0, 15.0, 11.0, 1000.0}, {50.0, 20.0, 5.0, 2.0}}, {4.0, 15.0}},
        Case{"two_stalls_seconds_apart", 60.0, {{10.0, 4.0, 2.0, 1000.0}, {17.0, 4.0, 2.0, 1000.0}}, {2.0, 2.0}},
        Case{"everything_kept", 60.0, {{10.0, 8.0, 8.0, 50.0}}, {}},
        Case{"a_late_short_delivery", 60.0, {{10.0, 0.6, 0.0, 1.0}}, {}},
        Case{"stopped_during_a_stall", 30.0, {{20.0, 15.0, 0.0, 1.0}}, {}},
        Case{"stopped_while_the_backlog_drains", 60.0, {{20.0, 15.0, 11.0, 1.1}}, {}},
        Case{"stopped_just_after_a_stall", 35.5, {{20.0, 15.0, 0.0, 1.0}}, {}},
        Case{"a_device_clock_a_tenth_of_a_percent_slow", 7200.0, {}, {}, 0.001},
        Case{"a_device_clock_a_tenth_of_a_percent_fast", 7200.0, {}, {}, -0.001},
        Case{"a_stall_an_hour_before_the_end_on_a_slow_device_clock", 7200.0, {{3600.0, 15.0, 10.0, 1000.0}}, {5.0}, 0.001},
        Case{"a_stall_an_hour_before_the_end_on_a_fast_device_clock", 7200.0, {{3600.0, 15.0, 10.0, 1000.0}}, {5.0}, -0.0001},
        Case{"a_slow_backlog_on_a_fast_device_clock", 7200.0, {{3600.0, 15.0, 10.0, 1.1}}, {5.0}, -0.0001}),
    [](const auto& info) { return info.param.name; });

// Files this process writes may not grow past `bytes` while it lives: a write beyond fails as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : ignored_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &before_);
    rlimit limited = before_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, ignored_);
  }

 private:
  rlimit before_{};
  void (*ignored_)(int);
};

TEST(InsertSilence, PutsEachStretchBeforeItsFrameAndKeepsTheRest) {
  test::TempDir dir;
  const auto wav = dir / "mic.wav";
  std::vector<int16_t> samples(2 * 10'000);
  std::iota(samples.begin(), samples.end(), int16_t{1});
  {
    auto file = audio::OutputFile::create(wav);
    ASSERT_TRUE(file);
    auto writer = audio::WavWriter::begin(std::move(*file), rate, 2);
    ASSERT_TRUE(writer);
    ASSERT_FALSE(writer->append_i16(samples));
    ASSERT_TRUE(writer->finish());
  }
  const std::vector<MissedAudio> missed{{.at = 0, .frames = 3}, {.at = 6'000, .frames = 5'000}};
  ASSERT_TRUE(insert_silence(wav, missed));

  auto reader = audio::WavReader::open(wav);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->format().channels, 2);
  const auto read = reader->read_all_i16();
  ASSERT_TRUE(read);
  std::vector<int16_t> expected(2 * 3, 0);
  expected.insert(expected.end(), samples.begin(), samples.begin() + 2 * 6'000);
  expected.insert(expected.end(), 2 * 5'000, 0);
  expected.insert(expected.end(), samples.begin() + 2 * 6'000, samples.end());
  EXPECT_EQ(*read, expected);
}

// The disk fills up while the track is written again: the recording stays as it was, with nothing beside it.
TEST(InsertSilence, KeepsTheTrackAsItWasWhenTheCopyCannotBeWritten) {
  test::TempDir dir;
  const auto wav = dir / "mic.wav";
  test::write_wav_i16(wav, rate, 1, test::tone_i16(rate * 2, 1, 440, 0.3));
  const auto recorded = test::read_bytes(wav);
  const std::vector<MissedAudio> missed{{.at = rate, .frames = rate}};
  {
    // Writes past a second of audio fail as on a full disk.
    const FileSizeLimit limit(44 + 2 * rate);
    EXPECT_FALSE(insert_silence(wav, missed));
  }
  EXPECT_EQ(test::read_bytes(wav), recorded);
  EXPECT_EQ(test::sorted_file_names(dir.path()), std::vector<std::string>{"mic.wav"});
}

TEST(InsertSilence, LeavesAnUnreadableTrackAlone) {
  test::TempDir dir;
  const auto wav = dir / "mic.wav";
  test::write_file(wav, "not a wav");
  EXPECT_FALSE(insert_silence(wav, std::vector<MissedAudio>{{.at = 0, .frames = 10}}));
  EXPECT_EQ(std::filesystem::file_size(wav), 9u);
}

}  // namespace
}  // namespace minutari::capture
