#include "core/audio/output_file.hpp"
#include "core/audio/wav_reader.hpp"
#include "core/audio/wav_writer.hpp"

#include "tests/support/audio_signals.hpp"
#include "tests/support/ogg_pages.hpp"
#include "tests/support/process.hpp"
#include "tests/support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace minutari::test {
namespace {

namespace fs = std::filesystem;
using audio::OutputFile;
using audio::SampleKind;
using audio::WavFormat;
using audio::WavReader;
using audio::WavWriter;
using ::testing::HasSubstr;

WavWriter begin_writer(const fs::path& file, uint32_t rate, uint16_t channels) {
  auto out = OutputFile::create(file);
  EXPECT_TRUE(out) << out.error().text();
  auto writer = WavWriter::begin(std::move(*out), rate, channels);
  EXPECT_TRUE(writer) << writer.error().text();
  return std::move(*writer);
}

std::vector<int16_t> read_all(const fs::path& file) {
  auto reader = WavReader::open(file);
  EXPECT_TRUE(reader) << reader.error().text();
  if (!reader) return {};
  auto samples = reader->read_all_i16();
  EXPECT_TRUE(samples) << samples.error().text();
  return samples ? *samples : std::vector<int16_t>{};
}

void patch_u32(const fs::path& file, std::size_t offset, uint32_t value) {
  auto bytes = read_bytes(file);
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  write_bytes(file, bytes);
}

// A WAV of `data_bytes` of silence that takes no room on disk.
void write_sparse_wav(const fs::path& file, const audio::WavHeader& header, uint64_t data_bytes) {
  auto out = OutputFile::create(file);
  ASSERT_TRUE(out);
  ASSERT_FALSE(out->write_at(0, header.view()));
  ASSERT_FALSE(out->truncate(header.size + data_bytes));
}

// Samples that cross the writer's buffer several times and end in a part-filled one.
std::vector<int16_t> ramp(std::size_t count) {
  std::vector<int16_t> samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>((i * 7919) % 65536 - 32768);
  return samples;
}

TEST(WavWriter, RoundTripsThroughOurReaderAndFfprobe) {
  struct Case {
    uint32_t rate;
    uint16_t channels;
    std::size_t header_bytes;
  };
  for (const Case& c : {Case{48000, 1, 44}, Case{44100, 2, 44}, Case{48000, 4, 68}}) {
    SCOPED_TRACE(c.channels);
    TempDir dir;
    const auto file = dir / "take.wav";
    const auto first = ramp(c.channels * 3001u);
    {
      WavWriter writer = begin_writer(file, c.rate, c.channels);
      EXPECT_FALSE(writer.append_i16(first));
      EXPECT_FALSE(writer.append_silence(c.channels * 10u));
      const std::vector<float> last(c.channels, 0.5f);
      EXPECT_FALSE(writer.append_f32(last));
      EXPECT_TRUE(writer.finish());
    }
    auto expected = first;
    expected.resize(first.size() + c.channels * 10u, 0);
    expected.resize(expected.size() + c.channels, 16383);
    const uint64_t frames = expected.size() / c.channels;

    EXPECT_EQ(fs::file_size(file), c.header_bytes + expected.size() * 2);
    auto reader = WavReader::open(file);
    ASSERT_TRUE(reader) << reader.error().text();
    EXPECT_EQ(reader->format(), (WavFormat{c.rate, c.channels, 16, SampleKind::integer}));
    EXPECT_EQ(read_all(file), expected);

    const auto probe = ffprobe(file);
    ASSERT_FALSE(probe.is_null());
    const auto& stream = probe["streams"][0];
    EXPECT_EQ(stream["codec_name"], "pcm_s16le");
    EXPECT_EQ(stream["channels"], c.channels);
    EXPECT_EQ(stream["sample_rate"], std::to_string(c.rate));
    EXPECT_NEAR(std::stod(stream["duration"].get<std::string>()), double(frames) / c.rate, 1e-4);
  }
}

TEST(WavWriter, FloatSamplesBecomeSigned16Bit) {
  struct Case {
    float in;
    int16_t out;
  };
  const std::vector<Case> cases = {{1.5f, 32767},  {1.0f, 32767},    {-1.0f, -32767}, {-7.0f, -32767},
                                   {0.99999f, 32766}, {0.5f, 16383}, {-0.5f, -16383}, {0.0f, 0},
                                   {std::numeric_limits<float>::quiet_NaN(), 0}};
  TempDir dir;
  std::vector<float> in;
  std::vector<int16_t> expected;
  for (const auto& c : cases) in.push_back(c.in), expected.push_back(c.out);
  {
    WavWriter writer = begin_writer(dir / "f.wav", 16000, 1);
    EXPECT_FALSE(writer.append_f32(in));
  }  // dropped without finish: the destructor completes the file
  EXPECT_EQ(read_all(dir / "f.wav"), expected);
}

// A recording interrupted before `finish` (a crash) has sizes of 0 in its header; what reached the disk
// must still be readable.
TEST(WavWriter, UnfinishedFileIsReadUpToItsEnd) {
  TempDir dir;
  const auto file = dir / "live.wav";
  WavWriter writer = begin_writer(file, 48000, 2);
  const auto samples = ramp(10000);
  EXPECT_FALSE(writer.append_i16(samples));
  // Two full buffers are on disk, the rest waits in the writer.
  const std::size_t flushed = 2 * WavWriter::buffer_bytes / 2;
  const auto bytes = read_bytes(file);
  EXPECT_EQ(bytes[4] | bytes[5] | bytes[6] | bytes[7] | bytes[40] | bytes[41] | bytes[42] | bytes[43], 0);
  auto partial = read_all(file);
  EXPECT_EQ(partial, std::vector<int16_t>(samples.begin(), samples.begin() + flushed));

  EXPECT_TRUE(writer.finish());
  EXPECT_EQ(read_all(file), samples);
}

// What a kill leaves of a live recording: at most a tenth of a second of audio still in the writer, and a
// header whose sizes were updated less than two seconds of audio ago.
TEST(WavWriter, LiveFileLagsTheRecordingByLessThanATenthOfASecond) {
  TempDir dir;
  const auto file = dir / "live.wav";
  WavWriter writer = begin_writer(file, 16000, 1);
  const auto samples = ramp(16000 * 21 / 10);
  for (std::size_t at = 0; at < samples.size(); at += 320) {  // 20 ms buffers, as the server delivers them
    EXPECT_FALSE(writer.append_i16(std::span(samples).subspan(at, 320)));
    const auto on_disk = read_all(file);
    ASSERT_GE(on_disk.size() + 1600, at + 320);
    EXPECT_EQ(on_disk, std::vector<int16_t>(samples.begin(), samples.begin() + on_disk.size()));
  }
  // The header was brought up to date at the two-second mark.
  const auto bytes = read_bytes(file);
  uint32_t declared = 0;
  std::memcpy(&declared, bytes.data() + 40, 4);
  EXPECT_GE(declared, 2u * 16000 * 2);
  EXPECT_LE(declared, fs::file_size(file) - 44);
  EXPECT_TRUE(writer.finish());
  EXPECT_EQ(read_all(file), samples);
}

TEST(WavReader, DataSizeIsTrustedOnlyWhenItFitsTheFile) {
  struct Case {
    const char* name;
    uint32_t declared;
    std::size_t expected_samples;
  };
  // A stereo file of 1000 frames followed by 3 stray bytes (part of a frame).
  const std::size_t stored = 2000;
  const std::vector<Case> cases = {
      {"zero (never finalised)", 0, stored},
      {"larger than the file", 1'000'000, stored},
      {"capped at the largest value", std::numeric_limits<uint32_t>::max(), stored},
      {"smaller than the file", 400, 200},
      {"not a whole frame", 402, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto file = dir / "x.wav";
    const auto samples = ramp(stored);
    write_wav_i16(file, 48000, 2, samples);
    auto bytes = read_bytes(file);
    bytes.insert(bytes.end(), {1, 2, 3});
    write_bytes(file, bytes);
    patch_u32(file, 40, c.declared);
    auto reader = WavReader::open(file);
    ASSERT_TRUE(reader) << reader.error().text();
    EXPECT_EQ(reader->sample_count(), c.expected_samples);
    EXPECT_EQ(read_all(file), std::vector<int16_t>(samples.begin(), samples.begin() + c.expected_samples));
  }
}

TEST(WavReader, RecordingLongerThanTheHeaderCanCountIsReadToTheEnd) {
  const uint64_t five_gib = uint64_t{5} << 30;
  const auto header = audio::wav_header_i16(48000, 2, five_gib);
  ASSERT_EQ(header.size, 44u);
  uint32_t riff_size = 0, data_size = 0;
  std::memcpy(&riff_size, header.bytes.data() + 4, 4);
  std::memcpy(&data_size, header.bytes.data() + 40, 4);
  EXPECT_EQ(riff_size, std::numeric_limits<uint32_t>::max());
  EXPECT_EQ(data_size, std::numeric_limits<uint32_t>::max());

  // A sparse file of that length: the reader must count every frame in it.
  TempDir dir;
  const auto file = dir / "long.wav";
  write_sparse_wav(file, header, five_gib);
  auto reader = WavReader::open(file);
  ASSERT_TRUE(reader) << reader.error().text();
  EXPECT_EQ(reader->sample_count(), five_gib / 2);
}

// A header whose RIFF chunk ends where its data chunk ends while the file holds more was left by a writer
// that did not get to its last update: the rest is audio. A chunk after the data is not.
TEST(WavReader, HeaderLeftUnfinishedIsReadToTheEndOfTheFile) {
  const std::size_t stored = 2000;
  struct Case {
    const char* name;
    uint32_t riff;
    bool list_after_data;
    std::size_t expected_samples;
  };
  const std::vector<Case> cases = {
      {"updated at 400 bytes, then killed", 36 + 400, false, stored},
      {"RIFF chunk reaching past the data", 36 + 400 + 18, true, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto file = dir / "x.wav";
    const auto samples = ramp(stored);
    write_wav_i16(file, 48000, 2, samples);
    patch_u32(file, 4, c.riff);
    patch_u32(file, 40, 400);
    if (c.list_after_data) {
      // The data chunk shortened to 400 bytes, then an 18-byte LIST chunk inside the RIFF chunk.
      auto bytes = read_bytes(file);
      bytes.resize(44 + 400);
      const char list[] = "LIST\x0a\0\0\0INFOabcdef";
      bytes.insert(bytes.end(), list, list + 18);
      write_bytes(file, bytes);
    }
    auto reader = WavReader::open(file);
    ASSERT_TRUE(reader) << reader.error().text();
    EXPECT_EQ(reader->sample_count(), c.expected_samples);
    EXPECT_EQ(read_all(file), std::vector<int16_t>(samples.begin(), samples.begin() + c.expected_samples));
  }
}

// Seven hours of the system track (48 kHz stereo, 4.8 GB) as a sparse file, under each header a system
// track past 4 GiB can have: its writer's mark, and the sizes an older writer capped just short of it.
TEST(WavReader, SevenHourSystemTrackReadsBackWhole) {
  const uint64_t data_bytes = uint64_t{7} * 3600 * 48000 * 4;
  struct Case {
    const char* name;
    uint32_t riff;
    uint32_t data;
  };
  for (const Case& c : {Case{"marked unfinished", 0xFFFFFFFFu, 0xFFFFFFFFu},
                        Case{"capped below 4 GiB", 0xFFFFFFFFu - 8, 0xFFFFFFFFu - 44}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto file = dir / "sys.wav";
    auto header = audio::wav_header_i16(48000, 2, std::nullopt);
    std::memcpy(header.bytes.data() + 4, &c.riff, 4);
    std::memcpy(header.bytes.data() + 40, &c.data, 4);
    write_sparse_wav(file, header, data_bytes);
    auto reader = WavReader::open(file);
    ASSERT_TRUE(reader) << reader.error().text();
    EXPECT_EQ(reader->sample_count() / 2 / 48000, 7u * 3600);
  }
}

// Files of other programs: sox writes extensible format chunks for these, ffmpeg a LIST chunk before the data.
TEST(WavReader, ReadsTheFormatOfForeignFiles) {
  struct Case {
    std::vector<std::string> argv;
    WavFormat format;
    uint64_t samples;
  };
  TempDir dir;
  const auto file = (dir / "foreign.wav").string();
  const std::vector<Case> cases = {
      {{"/usr/bin/sox", "-n", "-r", "48000", "-c", "1", "-b", "24", "-e", "signed-integer", file, "synth", "0.01",
        "sine", "440"},
       {48000, 1, 24, SampleKind::integer}, 480},
      {{"/usr/bin/sox", "-n", "-r", "48000", "-c", "2", "-b", "32", "-e", "floating-point", file, "synth", "0.01",
        "sine", "440"},
       {48000, 2, 32, SampleKind::floating}, 960},
      {{"/usr/bin/sox", "-n", "-r", "48000", "-c", "4", "-b", "16", "-e", "signed-integer", file, "synth", "0.01",
        "sine", "440"},
       {48000, 4, 16, SampleKind::integer}, 1920},
      {{"/usr/bin/ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=16000:duration=0.5",
        "-metadata", "title=x", "-c:a", "pcm_s16le", file},
       {16000, 1, 16, SampleKind::integer}, 8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv[0]);
    ASSERT_EQ(run_process(c.argv).exit_code, 0);
    auto reader = WavReader::open(file);
    ASSERT_TRUE(reader) << reader.error().text();
    EXPECT_EQ(reader->format(), c.format);
    EXPECT_EQ(reader->sample_count(), c.samples);
    auto samples = reader->read_all_i16();
    if (c.format.bits_per_sample == 16 && c.format.kind == SampleKind::integer) {
      ASSERT_TRUE(samples) << samples.error().text();
      EXPECT_EQ(samples->size(), c.samples);
      EXPECT_GT(rms(*samples), 0.05);
    } else {
      ASSERT_FALSE(samples);
      EXPECT_THAT(samples.error().text(), HasSubstr("16-bit"));
    }
  }
}

TEST(WavReader, RefusesWhatIsNotAWav) {
  TempDir dir;
  std::vector<uint8_t> good = [&] {
    write_wav_i16(dir / "good.wav", 48000, 1, ramp(10));
    return read_bytes(dir / "good.wav");
  }();
  auto with = [&](std::size_t offset, std::vector<uint8_t> patch) {
    auto bytes = good;
    std::copy(patch.begin(), patch.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return bytes;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"empty file", {}, "not a RIFF/WAVE file"},
      {"not RIFF", with(0, {'R', 'I', 'F', 'X'}), "not a RIFF/WAVE file"},
      {"not WAVE", with(8, {'A', 'V', 'I', ' '}), "not a RIFF/WAVE file"},
      {"header only up to fmt", std::vector<uint8_t>(good.begin(), good.begin() + 36), "no data chunk"},
      {"fmt chunk too short", with(16, {8, 0, 0, 0}), "malformed WAV format chunk"},
      {"compressed format", with(20, {2, 0}), "unsupported WAV format tag 0x0002"},
      {"no channels", with(22, {0, 0}), "WAV has no channels"},
      {"odd sample width", with(34, {12, 0}), "unsupported WAV sample width of 12 bits"},
      {"data before fmt", with(12, {'d', 'a', 't', 'a'}), "WAV data comes before its format"},
      {"chunk running past the end", with(12, {'J', 'U', 'N', 'K', 0xFF, 0xFF, 0xFF, 0x7F}), "no data chunk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes(dir / "bad.wav", c.bytes);
    auto reader = WavReader::open(dir / "bad.wav");
    ASSERT_FALSE(reader);
    EXPECT_THAT(reader.error().text(), HasSubstr(c.message));
  }
  auto missing = WavReader::open(dir / "missing.wav");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(), "No such file or directory");
  auto folder = WavReader::open(dir.path());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().text(), "Is a directory");
}

}  // namespace
}  // namespace minutari::test
