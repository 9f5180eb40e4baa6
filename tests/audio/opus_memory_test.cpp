// Tracks are encoded and copied a packet at a time: a long one costs no more memory than a short one.
#include "core/audio/opus_reader.hpp"
#include "core/audio/opus_writer.hpp"
#include "core/audio/wav_reader.hpp"
#include "core/audio/wav_writer.hpp"

#include "bench/process_memory.hpp"
#include "tests/support/audio_signals.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

namespace minutari::test {
namespace {

namespace fs = std::filesystem;

// Ten minutes of 48 kHz stereo: 110 MB of samples, far above what either direction may hold.
constexpr std::size_t long_track_frames = 10 * 60 * 48000;
constexpr long bound_kb = 32 * 1024;

// The most the resident size grew above where it stood while `work` ran.
template <class Work>
long peak_growth_kb(Work work) {
  bench::reset_peak();
  const long before = bench::status_kb("VmRSS");
  work();
  return bench::status_kb("VmHWM") - before;
}

// Written a second at a time, so that the test itself never holds the track. A tone on the left and
// another on the right: two signals, which the copy keeps in two channels.
void write_long_wav(const fs::path& wav) {
  auto file = audio::OutputFile::create(wav);
  ASSERT_TRUE(file);
  auto writer = audio::WavWriter::begin(std::move(*file), 48000, 2);
  ASSERT_TRUE(writer);
  const auto left = tone_i16(48000, 1, 440, 0.3);
  const auto right = tone_i16(48000, 1, 660, 0.3);
  std::vector<int16_t> second;
  for (std::size_t frame = 0; frame < left.size(); ++frame) second.insert(second.end(), {left[frame], right[frame]});
  for (std::size_t written = 0; written < long_track_frames; written += 48000) {
    ASSERT_FALSE(writer->append_i16(second));
  }
  ASSERT_TRUE(writer->finish());
}

TEST(OpusMemory, ALongTrackIsEncodedAndCopiedInBoundedMemory) {
  TempDir dir;
  write_long_wav(dir / "long.wav");
  ASSERT_FALSE(HasFatalFailure());

  Result<uint64_t> encoded = 0;
  EXPECT_LT(peak_growth_kb([&] { encoded = audio::wav_to_opus(dir / "long.wav", dir / "long.opus"); }), bound_kb);
  ASSERT_TRUE(encoded) << encoded.error().text();
  EXPECT_EQ(*encoded, long_track_frames);

  Result<uint64_t> copied = 0;
  EXPECT_LT(peak_growth_kb([&] { copied = audio::opus_to_wav(dir / "long.opus", dir / "copy.wav"); }), bound_kb);
  ASSERT_TRUE(copied) << copied.error().text();
  // The copy holds the whole track: as many frames as the recording, in two channels.
  EXPECT_EQ(*copied, long_track_frames);
  auto copy = audio::WavReader::open(dir / "copy.wav");
  ASSERT_TRUE(copy) << copy.error().text();
  EXPECT_EQ(copy->format().channels, 2);
  EXPECT_EQ(copy->sample_count(), long_track_frames * 2);
}

}  // namespace
}  // namespace minutari::test
