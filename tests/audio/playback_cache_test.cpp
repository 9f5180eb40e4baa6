#include "core/audio/mix.hpp"
#include "core/audio/opus_reader.hpp"
#include "core/audio/opus_writer.hpp"
#include "core/audio/playback_cache.hpp"
#include "core/audio/wav_reader.hpp"
#include "core/file_io.hpp"
#include "core/interface/settings.hpp"
#include "core/paths.hpp"

#include "tests/support/audio_signals.hpp"
#include "tests/support/env.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>


namespace minutari::test {
namespace {

namespace fs = std::filesystem;
using audio::playback_wav_for_opus;
using audio::waveform_buckets;

constexpr float full = 1.0f / 32767.0f;

struct BucketCase {
  const char* name;
  std::vector<int16_t> samples;
  uint16_t channels;
  uint32_t buckets;
  std::vector<std::pair<std::size_t, float>> expected;  // bucket, value
};

// Frame f holds f + 1, so that every bucket's peak names its last frame.
std::vector<int16_t> ramp(std::size_t frames) {
  std::vector<int16_t> samples(frames);
  for (std::size_t f = 0; f < frames; ++f) samples[f] = static_cast<int16_t>(f + 1);
  return samples;
}

std::vector<int16_t> with_spikes(std::size_t frames, std::initializer_list<std::pair<std::size_t, int16_t>> spikes) {
  std::vector<int16_t> samples(frames, 0);
  for (auto [frame, value] : spikes) samples[frame] = value;
  return samples;
}

TEST(WavPeaks, BucketTable) {
  const std::vector<BucketCase> cases = {
      // Fewer frames than buckets: one frame per bucket, the rest stay 0.
      {"500 frames in 800", ramp(500), 1, 800, {{0, 1 * full}, {499, 500 * full}, {500, 0.0f}, {799, 0.0f}}},
      // S = 3: bucket 798 ends at frame 2396, bucket 799 takes frames 2397 to 2400.
      {"2401 frames in 800",
       with_spikes(2401, {{2396, 100}, {2397, 200}, {2400, 300}}),
       1,
       800,
       {{797, 0.0f}, {798, 100 * full}, {799, 300 * full}}},
      // 0 buckets is served as 1: the whole track's peak; -32768 gives 32768/32767.
      {"0 buckets", with_spikes(1000, {{10, 5}, {900, -32768}}), 1, 0, {{0, 32768 * full}}},
      // A frame's peak is the larger channel; an incomplete last frame is ignored.
      {"stereo", {1, -7, 3, 2, 0, 0, 9}, 2, 3, {{0, 7 * full}, {1, 3 * full}, {2, 0.0f}}},
      {"silence", std::vector<int16_t>(4800, 0), 1, 16, {{0, 0.0f}, {15, 0.0f}}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto wav = dir / "in.wav";
    write_wav_i16(wav, 48000, c.channels, c.samples);
    const auto peaks = audio::wav_peaks(wav, c.buckets);
    ASSERT_TRUE(peaks) << peaks.error().text();
    ASSERT_EQ(peaks->size(), std::max(c.buckets, 1u));
    for (auto [bucket, value] : c.expected) EXPECT_FLOAT_EQ((*peaks)[bucket], value) << "bucket " << bucket;
  }
}

// A library and a cache in temporary folders, with one mono track of a quiet tone.
class PlaybackCache : public ::testing::Test {
 protected:
  void SetUp() override {
    track_ = *paths::audio_dir() / "b.mic.opus";
    write_wav_i16(data_ / "in.wav", 48000, 1, tone_i16(48000, 1, 440, 0.5));
    ASSERT_TRUE(audio::wav_to_opus(data_ / "in.wav", track_));
  }

  fs::path cache(std::string_view name) const { return *paths::audio_cache_dir() / name; }

  void make_newer(const fs::path& file) const {
    fs::last_write_time(file, fs::last_write_time(track_) + std::chrono::seconds(5));
  }

  TempDir data_;
  ScopedEnv xdg_{"XDG_DATA_HOME", data_.path().string()};
  TempDir cache_home_;
  ScopedEnv cache_env_{"XDG_CACHE_HOME", cache_home_.path().string()};
  fs::path track_;
};

TEST_F(PlaybackCache, CopyIsReusedUntilTheTrackChanges) {
  const auto copy = playback_wav_for_opus(track_);
  ASSERT_TRUE(copy) << copy.error().text();
  EXPECT_EQ(*copy, cache("b.mic.wav"));
  const auto wav = audio::WavReader::open(*copy);
  ASSERT_TRUE(wav) << wav.error().text();
  EXPECT_EQ(wav->format().sample_rate, 48000u);
  EXPECT_EQ(wav->sample_count(), 48000u);

  // Same modification time as the track: reused as it is.
  write_file(*copy, "stand-in");
  fs::last_write_time(*copy, fs::last_write_time(track_));
  ASSERT_TRUE(playback_wav_for_opus(track_));
  EXPECT_EQ(file_io::read_whole(*copy), "stand-in");

  // The track is newer: decoded again.
  make_newer(track_);
  ASSERT_TRUE(playback_wav_for_opus(track_));
  EXPECT_EQ(fs::file_size(*copy), 44u + 2 * 48000);
}

TEST_F(PlaybackCache, PeaksAreReusedUntilTheTrackChanges) {
  const auto first = waveform_buckets(track_, 4);
  ASSERT_TRUE(first) << first.error().text();
  for (float peak : *first) EXPECT_NEAR(peak, 0.5, 0.15);  // a low-rate codec overshoots a little

  // A current peaks file of the right size is taken as it stands.
  const auto peaks = cache("b.mic.peaks");
  const float stand_in[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  write_file(peaks, std::string_view(reinterpret_cast<const char*>(stand_in), sizeof stand_in));
  fs::last_write_time(peaks, fs::last_write_time(track_));
  EXPECT_EQ(waveform_buckets(track_, 4), std::vector<float>(std::begin(stand_in), std::end(stand_in)));

  // Touching the track rebuilds the copy and the peaks.
  write_file(cache("b.mic.wav"), "stand-in");
  make_newer(track_);
  EXPECT_EQ(waveform_buckets(track_, 4), *first);
  EXPECT_EQ(fs::file_size(cache("b.mic.wav")), 44u + 2 * 48000);
}

TEST_F(PlaybackCache, ADifferentBucketCountRewritesThePeaks) {
  std::vector<std::vector<float>> results;
  for (uint32_t buckets : {800u, 400u, 800u}) {
    const auto peaks = waveform_buckets(track_, buckets);
    ASSERT_TRUE(peaks) << peaks.error().text();
    ASSERT_EQ(peaks->size(), buckets);
    EXPECT_EQ(fs::file_size(cache("b.mic.peaks")), 4u * buckets);
    results.push_back(*peaks);
  }
  EXPECT_EQ(results[0], results[2]);
  EXPECT_GT(results[0][0], 0.0f);
}

TEST_F(PlaybackCache, CacheFilesAreNamedFromTheTrackStem) {
  const std::pair<const char*, const char*> names[] = {
      {"b.mic.clean.opus", "b.mic.clean"}, {"meeting", "meeting"}, {".opus", ".opus"}};
  for (auto [track_name, stem] : names) {
    SCOPED_TRACE(track_name);
    const auto track = *paths::audio_dir() / track_name;
    fs::copy_file(track_, track, fs::copy_options::overwrite_existing);
    ASSERT_EQ(playback_wav_for_opus(track), cache(std::string(stem) + ".wav"));
    ASSERT_TRUE(waveform_buckets(track, 2));
    EXPECT_EQ(fs::file_size(cache(std::string(stem) + ".peaks")), 8u);
  }
  for (const char* bad : {"", "/tmp/..", "/"}) {
    EXPECT_EQ(playback_wav_for_opus(bad).error().text(), std::string("opus path has no file name: ") + bad);
    EXPECT_EQ(waveform_buckets(bad, 8).error().text(), std::string("opus path has no file name: ") + bad);
  }
}

// A stereo track whose channels carry one signal (a microphone or a call the audio server hands over as
// stereo) is copied once, as mono: half the bytes, the same sound on both sides. Any difference between the
// channels, from the first frame or later, keeps both.
TEST_F(PlaybackCache, StereoTracksCarryingOneSignalAreCopiedAsMono) {
  const std::size_t frames = 96'000;
  const auto signal = tone_i16(frames, 1, 440, 0.4);
  // Each frame's left and right, from the signal.
  const auto stereo = [&](auto both) {
    std::vector<int16_t> samples;
    for (std::size_t f = 0; f < frames; ++f) {
      const auto [left, right] = both(f, signal[f]);
      samples.push_back(left);
      samples.push_back(right);
    }
    return samples;
  };
  struct Case {
    const char* name;
    std::vector<int16_t> samples;
    uint16_t channels;
    uint16_t copied_channels;
  };
  const Case cases[] = {
      {"mono track", signal, 1, 1},
      {"one signal twice", stereo([](std::size_t, int16_t s) { return std::pair{s, s}; }), 2, 1},
      {"left only", stereo([](std::size_t, int16_t s) { return std::pair{s, int16_t{0}}; }), 2, 2},
      {"right falls silent after a second",
       stereo([](std::size_t f, int16_t s) { return std::pair{s, f < 48'000 ? s : int16_t{0}}; }), 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_wav_i16(data_ / "in.wav", 48000, c.channels, c.samples);
    ASSERT_TRUE(audio::wav_to_opus(data_ / "in.wav", track_));
    make_newer(track_);
    const auto copy = playback_wav_for_opus(track_);
    ASSERT_TRUE(copy) << copy.error().text();
    const auto wav = audio::WavReader::open(*copy);
    ASSERT_TRUE(wav) << wav.error().text();
    EXPECT_EQ(wav->format().channels, c.copied_channels);
    EXPECT_EQ(wav->sample_count(), frames * c.copied_channels);
    EXPECT_EQ(fs::file_size(*copy), 44u + 2 * frames * c.copied_channels);
    // What the core itself decodes, folded the same way, is what the copy holds.
    const auto decoded = audio::decode_opus_i16(track_);
    ASSERT_TRUE(decoded);
    const auto copied = audio::WavReader::open(*copy)->read_all_i16();
    ASSERT_TRUE(copied);
    const auto expected = c.copied_channels == decoded->channels
                              ? decoded->samples
                              : audio::mix::downmix_to_mono(decoded->samples, static_cast<uint16_t>(decoded->channels));
    EXPECT_EQ(*copied, expected);
  }
}

TEST_F(PlaybackCache, AFailedDecodeLeavesNothingThatCountsAsACopy) {
  write_file(track_, "not an ogg stream");
  EXPECT_FALSE(playback_wav_for_opus(track_));
  EXPECT_FALSE(waveform_buckets(track_, 8));
  EXPECT_TRUE(fs::is_empty(*paths::audio_cache_dir()));
}

// The bound the user chose is the one kept: when a copy is made, and at once when the bound is lowered.
TEST_F(PlaybackCache, TheStoredBoundIsKeptWhenACopyIsMadeAndAtOnceWhenItIsLowered) {
  const int64_t chosen = interface::settings_playback_cache_limit_bytes();
  EXPECT_EQ(chosen, 2'000'000'000) << "the default";
  write_file(cache("older.wav"), std::string(1000, 'w'));
  write_file(cache("older.peaks"), std::string(10, 'p'));
  ASSERT_TRUE(interface::settings_set_playback_cache_limit_bytes(50'000).ok);
  EXPECT_TRUE(fs::exists(cache("older.wav"))) << "still within the bound";

  const auto copy = playback_wav_for_opus(track_);
  ASSERT_TRUE(copy) << copy.error().text();
  EXPECT_GT(fs::file_size(*copy), 50'000U);
  EXPECT_FALSE(fs::exists(cache("older.wav")));
  EXPECT_TRUE(fs::exists(*copy)) << "the copy asked for stays even past the bound";

  EXPECT_FALSE(interface::settings_set_playback_cache_limit_bytes(-1).ok);
  EXPECT_EQ(interface::settings_playback_cache_limit_bytes(), 50'000);
  ASSERT_TRUE(interface::settings_set_playback_cache_limit_bytes(0).ok);
  EXPECT_TRUE(fs::is_empty(*paths::audio_cache_dir()));

  // The bound is the process's setting: the cases after this one find it as it was.
  EXPECT_TRUE(interface::settings_set_playback_cache_limit_bytes(chosen).ok);
}

}  // namespace
}  // namespace minutari::test
