#include "core/capture/missed_audio.hpp"

#include "core/audio/output_file.hpp"
#include "core/audio/wav_reader.hpp"
#include "core/audio/wav_writer.hpp"
#include "tests/support/audio_signals.hpp"
#include "tests/support/file_names.hpp"
#include "tests/support/ogg_pages.hpp"
#include "tests/support/stall_deliveries.hpp"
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

// The arrivals of a track delivered through stalls, kept as the recorder keeps them.
std::vector<Arrival> kept_arrivals(const test::StallDelivery& delivery) {
  ArrivalLog log(rate);
  uint64_t frames = 0;
  for (const double at : delivery.arrivals) log.add({.frames = frames += test::stall_buffer_frames, .at = 1000.0 + at});
  return log.arrivals();
}

class MissedAudioCase : public ::testing::TestWithParam<test::StallCase> {};

TEST_P(MissedAudioCase, SilenceGoesWhereTheBacklogEndsForTheAudioLost) {
  const test::StallCase& c = GetParam();
  const test::StallDelivery delivery = test::deliver_through_stalls(c.length, c.stalls, c.drift);
  const std::vector<Arrival> arrivals = kept_arrivals(delivery);
  const auto missed = missed_audio(arrivals, rate);
  ASSERT_EQ(missed.size(), c.missed.size());
  for (size_t i = 0; i < missed.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(missed[i].frames) / rate, c.missed[i], 0.05) << "stall " << i;
    // Within the buffers kept around the backlog's end.
    EXPECT_NEAR(static_cast<double>(missed[i].at) / rate, static_cast<double>(delivery.drained_at.at(i)) / rate, 0.12)
        << "stall " << i;
  }
  // The sparse account of a long track stays small.
  EXPECT_LT(arrivals.size(), static_cast<size_t>(c.length * 12) + 1000);
}

INSTANTIATE_TEST_SUITE_P(Deliveries, MissedAudioCase, ::testing::ValuesIn(test::stall_cases()),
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
