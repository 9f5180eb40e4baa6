#include "core/audio/opus_reader.hpp"
#include "core/audio/opus_writer.hpp"

#include "tests/support/audio_signals.hpp"
#include "tests/support/file_names.hpp"
#include "tests/support/opus_track.hpp"
#include "tests/support/temp_dir.hpp"

#include <opusfile.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace minutari::test {
namespace {

namespace fs = std::filesystem;

enum class Source { mono_wav, stereo_wav, processing_audio };

// Writes a track of `frames` source frames (a quiet tone, so that packets are not all silence).
void write_track(Source source, std::size_t frames, const fs::path& opus, const TempDir& dir) {
  if (source == Source::processing_audio) {
    const auto status = audio::mono16k_f32_to_opus(tone_f32(frames, 440, 0.3, 16000), opus);
    ASSERT_TRUE(status) << status.error().text();
    return;
  }
  const uint16_t channels = source == Source::stereo_wav ? 2 : 1;
  write_wav_i16(dir / "in.wav", 48000, channels, tone_i16(frames, channels, 440, 0.3));
  const auto written = audio::wav_to_opus(dir / "in.wav", opus);
  ASSERT_TRUE(written) << written.error().text();
  EXPECT_EQ(*written, frames);
}

struct OpusFileCloser {
  void operator()(OggOpusFile* file) const { op_free(file); }
};

// libopusfile, an independent reader, must see the same audio as ours.
void expect_opusfile_agrees(const fs::path& opus, int channels, int64_t frames_at_48k) {
  int error = 0;
  std::unique_ptr<OggOpusFile, OpusFileCloser> file(op_open_file(opus.c_str(), &error));
  ASSERT_TRUE(file) << "op_open_file error " << error;
  EXPECT_EQ(op_channel_count(file.get(), -1), channels);
  EXPECT_EQ(op_pcm_total(file.get(), -1), frames_at_48k);
  std::vector<float> theirs;
  std::vector<float> chunk(5760 * 2);
  for (int got; (got = op_read_float(file.get(), chunk.data(), static_cast<int>(chunk.size()), nullptr)) != 0;) {
    ASSERT_GT(got, 0) << "op_read_float error";
    theirs.insert(theirs.end(), chunk.begin(), chunk.begin() + got * channels);
  }
  const auto ours = audio::decode_opus_i16(opus);
  ASSERT_TRUE(ours) << ours.error().text();
  ASSERT_EQ(ours->samples.size(), theirs.size());
  for (std::size_t i = 0; i < theirs.size(); ++i) {
    const double expected = std::clamp(std::round(theirs[i] * 32768.0), -32768.0, 32767.0);
    ASSERT_NEAR(ours->samples[i], expected, 1.0) << "sample " << i;
  }
}

TEST(OpusWriter, PacketsGranulePositionsAndPagesFollowTheTrackFormat) {
  struct Case {
    const char* name;
    Source source;
    std::size_t frames;
    int full_packets;          // 20 ms each
    std::vector<int> tail;     // the packets after them, in 48 kHz frames
    int64_t final_granule;
  };
  const std::vector<Case> cases = {
      {"empty WAV", Source::mono_wav, 0, 0, {240, 120}, 312},
      {"one second", Source::mono_wav, 48000, 50, {240, 120}, 48312},
      {"stereo, one second", Source::stereo_wav, 48000, 50, {240, 120}, 48312},
      {"lead-in and source fill 20 ms exactly", Source::mono_wav, 648, 1, {}, 960},
      {"ends on a 10 ms packet", Source::mono_wav, 2088, 2, {480}, 2400},
      {"every tail step and a padded one", Source::mono_wav, 1548, 1, {480, 240, 120, 120}, 1860},
      {"twelve seconds over three pages", Source::mono_wav, 576000, 600, {240, 120}, 576312},
      {"processing audio, one second", Source::processing_audio, 16000, 50, {240, 120}, 48312},
      {"processing audio, empty", Source::processing_audio, 0, 0, {240, 120}, 312},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto opus = dir / "track.opus";
    write_track(c.source, c.frames, opus, dir);
    const auto layout = inspect_track(opus);
    EXPECT_EQ(layout.page_error, "");

    const bool sixteen_k = c.source == Source::processing_audio;
    const int channels = c.source == Source::stereo_wav ? 2 : 1;
    EXPECT_EQ(layout.version, 1);
    EXPECT_EQ(layout.channels, channels);
    EXPECT_EQ(layout.pre_skip, 312);
    EXPECT_EQ(layout.input_rate, sixteen_k ? 16000u : 48000u);
    EXPECT_EQ(layout.output_gain, 0);
    EXPECT_EQ(layout.mapping_family, 0);
    EXPECT_FALSE(layout.vendor.empty());
    EXPECT_EQ(layout.comment_count, 0u);

    // Pages: each header alone on a page of granule 0, then audio pages filled to 255 lacing values, the
    // end-of-stream flag only on the last.
    const auto& pages = layout.pages;
    ASSERT_GE(pages.size(), 3u);
    for (std::size_t i = 0; i < pages.size(); ++i) {
      EXPECT_EQ(pages[i].serial, pages[0].serial);
      EXPECT_EQ(pages[i].sequence, i);
      EXPECT_EQ(pages[i].first(), i == 0);
      EXPECT_EQ(pages[i].last(), i + 1 == pages.size());
      EXPECT_LE(pages[i].lacing.size(), 255u);
      if (i < 2) {
        EXPECT_EQ(pages[i].lacing.size(), 1u);
        EXPECT_EQ(pages[i].granule, 0);
      } else if (i + 1 < pages.size()) {
        EXPECT_EQ(pages[i].lacing.size(), 255u);
      }
    }

    std::vector<int> durations(static_cast<std::size_t>(c.full_packets), 960);
    durations.insert(durations.end(), c.tail.begin(), c.tail.end());
    ASSERT_EQ(layout.audio.size(), durations.size());
    int64_t fed = 0;
    for (std::size_t i = 0; i < durations.size(); ++i) {
      const auto& packet = layout.audio[i];
      EXPECT_EQ(packet.duration, durations[i]) << "packet " << i;
      fed += durations[i];
      const bool last = i + 1 == durations.size();
      // Only a page's last packet shows its granule position.
      if (packet.granule != -1) {
        EXPECT_EQ(packet.granule, last ? c.final_granule : fed) << "packet " << i;
      }
      EXPECT_EQ(packet.end_of_stream, last);
    }
    EXPECT_EQ(layout.audio.back().granule, c.final_granule);

    const int64_t frames_at_48k = static_cast<int64_t>(c.frames) * (sixteen_k ? 3 : 1);
    const auto probe = ffprobe(opus);
    ASSERT_FALSE(probe.is_null());
    EXPECT_EQ(probe["streams"][0]["codec_name"], "opus");
    EXPECT_EQ(probe["streams"][0]["channels"], channels);
    EXPECT_EQ(probe["streams"][0]["sample_rate"], "48000");
    // ffprobe counts the pre-skip in the stream's length.
    EXPECT_EQ(probe["streams"][0]["duration_ts"], c.final_granule);
    expect_opusfile_agrees(opus, channels, frames_at_48k);
  }
}

TEST(OpusWriter, EveryTrackHasItsOwnSerialNumber) {
  TempDir dir;
  write_track(Source::mono_wav, 4800, dir / "a.opus", dir);
  write_track(Source::mono_wav, 4800, dir / "b.opus", dir);
  EXPECT_NE(inspect_track(dir / "a.opus").pages[0].serial, inspect_track(dir / "b.opus").pages[0].serial);
}

TEST(OpusWriter, RewritingATrackReplacesItWhole) {
  TempDir dir;
  const auto opus = dir / "track.opus";
  write_track(Source::mono_wav, 480000, opus, dir);
  write_track(Source::mono_wav, 4800, opus, dir);
  const auto layout = inspect_track(opus);
  EXPECT_EQ(layout.page_error, "");
  EXPECT_EQ(layout.audio.back().granule, 4800 + 312);
  // No temporary file stays behind.
  EXPECT_EQ(sorted_file_names(dir.path()), (std::vector<std::string>{"in.wav", "track.opus"}));
}

}  // namespace
}  // namespace minutari::test
