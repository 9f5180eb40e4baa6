#include "core/audio/decode.hpp"
#include "core/audio/opus_reader.hpp"
#include "core/audio/opus_writer.hpp"
#include "core/audio/wav_reader.hpp"

#include "tests/support/audio_signals.hpp"
#include "tests/support/ogg_pages.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <opusfile.h>

#include <cmath>
#include <numbers>

namespace minutari::test {
namespace {

namespace fs = std::filesystem;

// A sweep from 200 Hz to 4 kHz: broadband, so that one lag stands out when it is lined up with its decoding.
std::vector<float> sweep(std::size_t frames, double rate) {
  std::vector<float> samples(frames);
  const double seconds = frames / rate;
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = i / rate;
    const double phase = 2 * std::numbers::pi * (200 * t + (4000 - 200) * t * t / (2 * seconds));
    samples[i] = static_cast<float>(0.5 * std::sin(phase));
  }
  return samples;
}

std::vector<int16_t> to_i16(std::span<const float> samples) {
  std::vector<int16_t> out(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) out[i] = static_cast<int16_t>(std::lround(samples[i] * 32767));
  return out;
}

std::vector<float> to_f32(std::span<const int16_t> samples) {
  std::vector<float> out(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) out[i] = samples[i] / 32767.0f;
  return out;
}

// The delay (0 to max_lag samples) at which `decoded` best matches `source`.
int best_lag(std::span<const float> decoded, std::span<const float> source, int max_lag) {
  int best = -1;
  double best_score = -1e300;
  for (int lag = 0; lag <= max_lag; ++lag) {
    double score = 0;
    for (std::size_t i = 0; i + static_cast<std::size_t>(lag) < decoded.size() && i < source.size(); ++i)
      score += double{decoded[i + static_cast<std::size_t>(lag)]} * source[i];
    if (score > best_score) best_score = score, best = lag;
  }
  return best;
}

fs::path wav_track(const TempDir& dir, std::string_view name, uint16_t channels, std::span<const int16_t> samples) {
  const auto wav = dir / (std::string(name) + ".wav");
  const auto opus = dir / (std::string(name) + ".opus");
  write_wav_i16(wav, 48000, channels, samples);
  const auto written = audio::wav_to_opus(wav, opus);
  EXPECT_TRUE(written) << written.error().text();
  return opus;
}

// Decoding gives back as many frames as the source had: the lead-in's 312 frames, then the source delayed
// by them; at 16 kHz the resampler's alignment takes one sample more off the delay. The codec's own phase
// may shift the best match by a sample or two.
TEST(OpusReader, DecodedLengthAndAlignmentMatchTheSource) {
  TempDir dir;
  const auto source48 = sweep(48000, 48000);
  const auto track48 = wav_track(dir, "a48", 1, to_i16(source48));
  const auto decoded = audio::decode_opus_i16(track48);
  ASSERT_TRUE(decoded) << decoded.error().text();
  EXPECT_EQ(decoded->channels, 1);
  ASSERT_EQ(decoded->samples.size(), 48000u);
  EXPECT_NEAR(best_lag(to_f32(decoded->samples), source48, 1000), 312, 3);
  EXPECT_LT(rms(std::span(decoded->samples).first(300)), 0.01);  // the lead-in is silence

  const auto pcm48 = audio::opus_to_whisper_pcm(track48);
  ASSERT_TRUE(pcm48) << pcm48.error().text();
  EXPECT_EQ(pcm48->size(), 15956u);

  const auto source16 = sweep(16000, 16000);
  const auto track16 = dir / "a16.opus";
  ASSERT_TRUE(audio::mono16k_f32_to_opus(source16, track16));
  const auto pcm16 = audio::opus_to_whisper_pcm(track16);
  ASSERT_TRUE(pcm16) << pcm16.error().text();
  EXPECT_EQ(pcm16->size(), 15956u);
  EXPECT_NEAR(best_lag(*pcm16, source16, 400), 103, 1);
}

// Folding and resampling keep the level of the decoded track to 0.1 dB; the codec itself, at 24 kbit/s,
// costs a pure tone a few tenths of a decibel.
TEST(OpusReader, WhisperPcmKeepsLevelsAndAveragesChannels) {
  TempDir dir;
  const std::size_t frames = 96000;
  const double amplitude = 0.5;
  const auto tone = tone_i16(frames, 1, 1000, amplitude);
  std::vector<int16_t> left_only(2 * frames, 0);
  for (std::size_t i = 0; i < frames; ++i) left_only[2 * i] = tone[i];
  struct Case {
    const char* name;
    uint16_t channels;
    std::vector<int16_t> samples;
    double expected_db;
  };
  const std::vector<Case> cases = {
      {"mono", 1, tone, 0.0},
      {"stereo, same in both", 2, tone_i16(frames, 2, 1000, amplitude), 0.0},
      {"stereo, left only", 2, left_only, decibels(0.5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto track = wav_track(dir, "tone", c.channels, c.samples);
    const auto pcm = audio::opus_to_whisper_pcm(track);
    ASSERT_TRUE(pcm) << pcm.error().text();
    const auto middle = std::span(*pcm).subspan(4000, pcm->size() - 8000);
    EXPECT_NEAR(decibels(rms(middle) / (amplitude / std::sqrt(2.0))), c.expected_db, 1.0);

    const auto decoded = audio::decode_opus_i16(track);
    ASSERT_TRUE(decoded);
    std::vector<float> mean(frames);
    for (std::size_t i = 0; i < frames; ++i) {
      float sum = 0;
      for (int ch = 0; ch < c.channels; ++ch) sum += decoded->samples[i * c.channels + ch] / 32767.0f;
      mean[i] = sum / c.channels;
    }
    const auto mean_middle = std::span(mean).subspan(12000, frames - 24000);
    EXPECT_NEAR(decibels(rms(middle) / rms(mean_middle)), 0.0, 0.1);
  }
}

TEST(OpusReader, OutputGainOfTheHeaderIsApplied) {
  TempDir dir;
  const auto track = wav_track(dir, "quiet", 1, tone_i16(48000, 1, 1000, 0.2));
  const auto plain = audio::decode_opus_i16(track);
  ASSERT_TRUE(plain) << plain.error().text();

  std::string error;
  auto pages = parse_ogg_pages(read_bytes(track), error);
  const int16_t gain = 1541;  // Q7.8 dB: +6.02 dB, twice the amplitude
  pages[0].body[16] = static_cast<uint8_t>(gain & 0xFF);
  pages[0].body[17] = static_cast<uint8_t>(gain >> 8);
  write_bytes(track, serialize_ogg_pages(pages));
  const auto louder = audio::decode_opus_i16(track);
  ASSERT_TRUE(louder) << louder.error().text();
  ASSERT_EQ(louder->samples.size(), plain->samples.size());
  EXPECT_NEAR(decibels(rms(louder->samples) / rms(plain->samples)), 6.02, 0.05);
}

TEST(OpusReader, OpusToWavWritesThePlaybackCopy) {
  TempDir dir;
  const auto track = wav_track(dir, "stereo", 2, tone_i16(30000, 2, 440, 0.4));
  const auto copy = dir / "copy.wav";
  write_file(copy, "an older copy");
  const auto frames = audio::opus_to_wav(track, copy);
  ASSERT_TRUE(frames) << frames.error().text();
  EXPECT_EQ(*frames, 30000u);
  EXPECT_EQ(fs::file_size(copy), 44 + 30000u * 4);

  auto reader = audio::WavReader::open(copy);
  ASSERT_TRUE(reader) << reader.error().text();
  EXPECT_EQ(reader->format(), (audio::WavFormat{48000, 2, 16, audio::SampleKind::integer}));
  const auto decoded = audio::decode_opus_i16(track);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(reader->read_all_i16(), decoded->samples);

  const auto probe = ffprobe(copy);
  ASSERT_FALSE(probe.is_null());
  EXPECT_EQ(probe["streams"][0]["codec_name"], "pcm_s16le");
  EXPECT_EQ(probe["streams"][0]["channels"], 2);
  EXPECT_EQ(probe["streams"][0]["sample_rate"], "48000");
}

// Only the comment header's first eight bytes matter to the reader.
TEST(OpusReader, AcceptsAnyCommentHeaderOfTwelveBytesOrMore) {
  TempDir dir;
  const auto track = wav_track(dir, "t", 1, tone_i16(4800, 1, 440, 0.3));
  std::string error;
  const auto pages = parse_ogg_pages(read_bytes(track), error);
  const std::vector<std::vector<uint8_t>> comment_headers = {
      {'O', 'p', 'u', 's', 'T', 'a', 'g', 's', 0, 0, 0, 0},
      {'O', 'p', 'u', 's', 'T', 'a', 'g', 's', 1, 0, 0, 0, 'x', 7, 0, 0, 0, 3, 0, 0, 0, 'a', '=', 'b'},
  };
  for (const auto& header : comment_headers) {
    auto changed = pages;
    changed[1].body = header;
    changed[1].lacing = {static_cast<uint8_t>(header.size())};
    write_bytes(track, serialize_ogg_pages(changed));
    const auto decoded = audio::decode_opus_i16(track);
    ASSERT_TRUE(decoded) << decoded.error().text();
    EXPECT_EQ(decoded->samples.size(), 4800u);
  }
}

// Links of a chain: whole files one after another, the second with a serial number of its own.
std::vector<OggPage> chain(const fs::path& first, const fs::path& second) {
  std::string error;
  auto pages = parse_ogg_pages(read_bytes(first), error);
  auto more = parse_ogg_pages(read_bytes(second), error);
  for (auto& page : more) page.serial = pages.front().serial + 1;
  pages.insert(pages.end(), more.begin(), more.end());
  return pages;
}

TEST(OpusReader, DecodesEveryLinkOfAChainedFile) {
  TempDir dir;
  const auto first = wav_track(dir, "first", 1, to_i16(sweep(48000, 48000)));
  const auto second = wav_track(dir, "second", 1, tone_i16(30000, 1, 440, 0.3));
  const auto chained = dir / "chained.opus";
  write_bytes(chained, serialize_ogg_pages(chain(first, second)));

  const auto whole = audio::decode_opus_i16(chained);
  ASSERT_TRUE(whole) << whole.error().text();
  auto expected = audio::decode_opus_i16(first)->samples;
  const auto tail = audio::decode_opus_i16(second)->samples;
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(whole->samples, expected);

  // libopusfile, an independent reader of chains, counts the same length.
  int error = 0;
  OggOpusFile* file = op_open_file(chained.c_str(), &error);
  ASSERT_NE(file, nullptr) << error;
  EXPECT_EQ(op_link_count(file), 2);
  EXPECT_EQ(op_pcm_total(file, -1), 78000);
  op_free(file);
}

TEST(OpusReader, RefusesChainsItCannotReadWhole) {
  TempDir dir;
  const auto mono = wav_track(dir, "mono", 1, tone_i16(9600, 1, 440, 0.3));
  const auto stereo = wav_track(dir, "stereo", 2, tone_i16(9600, 2, 440, 0.3));
  const auto file = dir / "chained.opus";

  write_bytes(file, serialize_ogg_pages(chain(mono, stereo)));
  EXPECT_EQ(audio::decode_opus_i16(file).error().text(), "read chained link failed: channel count changes");

  // The first link never ends: the second begins in the middle of it.
  auto pages = chain(mono, mono);
  for (auto& page : pages) page.flags &= static_cast<uint8_t>(~4);
  write_bytes(file, serialize_ogg_pages(pages));
  EXPECT_EQ(audio::decode_opus_i16(file).error().text(), "read ogg page failed: Failed to decode ogg");
}

}  // namespace
}  // namespace minutari::test
