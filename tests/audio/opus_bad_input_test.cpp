#include "core/audio/decode.hpp"
#include "core/audio/opus_reader.hpp"
#include "core/audio/opus_writer.hpp"

#include "tests/support/audio_signals.hpp"
#include "tests/support/file_names.hpp"
#include "tests/support/ogg_pages.hpp"
#include "tests/support/process.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/unwritable_file.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <random>
#include <set>

namespace minutari::test {
namespace {

namespace fs = std::filesystem;
using ::testing::AnyOf;
using ::testing::HasSubstr;

constexpr const char* malformed = "Input audio was malformed";
constexpr const char* bad_ogg = "Failed to decode ogg";
constexpr const char* codec_error = "Encoding error";

TEST(OpusBadInput, WriterRefusesWavsItCannotEncodeAndWritesNothing) {
  TempDir dir;
  const auto in = dir / "in.wav";
  const auto out = dir / "out.opus";
  auto sox = [&](std::vector<std::string> format) {
    std::vector<std::string> argv = {"/usr/bin/sox", "-n"};
    argv.insert(argv.end(), format.begin(), format.end());
    argv.insert(argv.end(), {in.string(), "synth", "0.1", "sine", "440"});
    ASSERT_EQ(run_process(argv).exit_code, 0);
  };
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"44.1 kHz", [&] { write_wav_i16(in, 44100, 1, tone_i16(4410, 1, 440, 0.3, 44100)); },
       "wav_to_opus: expected 48000 Hz, got 44100 Hz at " + in.string()},
      {"24-bit integer", [&] { sox({"-r", "48000", "-c", "1", "-b", "24", "-e", "signed-integer"}); },
       "wav_to_opus: expected Int16, got Int/24 bits at " + in.string()},
      {"32-bit float", [&] { sox({"-r", "48000", "-c", "2", "-b", "32", "-e", "floating-point"}); },
       "wav_to_opus: expected Int16, got Float/32 bits at " + in.string()},
      {"4 channels", [&] { write_wav_i16(in, 48000, 4, tone_i16(4800, 4, 440, 0.3)); },
       "wav_to_opus: unsupported channel count 4"},
      {"missing WAV", [&] { fs::remove(in); }, "open " + in.string() + ": No such file or directory"},
      {"not a WAV", [&] { write_file(in, "just some text, long enough to be read as a header"); },
       "open " + in.string() + ": not a RIFF/WAVE file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    const auto written = audio::wav_to_opus(in, out);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().text(), c.message);
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST(OpusBadInput, WriterReportsDestinationsItCannotWrite) {
  TempDir dir;
  write_wav_i16(dir / "in.wav", 48000, 1, tone_i16(4800, 1, 440, 0.3));

  const auto no_folder = dir / "missing" / "out.opus";
  const auto created = audio::wav_to_opus(dir / "in.wav", no_folder);
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error().text(), "create " + no_folder.string() + ": No such file or directory");

  // A folder in the way cannot be replaced; the temporary file does not stay behind.
  fs::create_directory(dir / "taken.opus");
  const auto replaced = audio::mono16k_f32_to_opus(std::vector<float>(1600, 0.1f), dir / "taken.opus");
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error().text(), "write " + (dir / "taken.opus").string() + ": Is a directory");
  EXPECT_EQ(sorted_file_names(dir.path()), (std::vector<std::string>{"in.wav", "taken.opus"}));

  // A track that may not be replaced keeps its old content.
  const auto kept = dir / "kept.opus";
  ASSERT_TRUE(audio::wav_to_opus(dir / "in.wav", kept));
  const auto before = read_bytes(kept);
  UnwritableFile locked(kept);
  if (!locked.active()) GTEST_SKIP() << "the file system cannot lock a file";
  const auto refused = audio::mono16k_f32_to_opus(std::vector<float>(1600, 0.1f), kept);
  ASSERT_FALSE(refused);
  EXPECT_THAT(refused.error().text(), HasSubstr("write " + kept.string() + ": "));
  EXPECT_EQ(read_bytes(kept), before);
  EXPECT_EQ(sorted_file_names(dir.path()), (std::vector<std::string>{"in.wav", "kept.opus", "taken.opus"}));
}

// A good track taken apart into pages, for damaging.
struct GoodTrack {
  TempDir dir;
  fs::path file = dir / "good.opus";
  std::vector<OggPage> pages;
  std::vector<uint8_t> bytes;

  explicit GoodTrack(std::size_t frames, uint16_t channels = 1) {
    write_wav_i16(dir / "in.wav", 48000, channels, tone_i16(frames, channels, 440, 0.3));
    EXPECT_TRUE(audio::wav_to_opus(dir / "in.wav", file));
    bytes = read_bytes(file);
    std::string error;
    pages = parse_ogg_pages(bytes, error);
    EXPECT_EQ(error, "");
  }
};

void renumber(std::vector<OggPage>& pages) {
  for (std::size_t i = 0; i < pages.size(); ++i) pages[i].sequence = static_cast<uint32_t>(i);
}

void set_packet(OggPage& page, std::vector<uint8_t> packet) {
  page.lacing = {static_cast<uint8_t>(packet.size())};
  page.body = std::move(packet);
}

// All three readers refuse a damaged file with the same error, and the playback copy is not written.
void expect_refused(const fs::path& opus, const std::string& message) {
  const auto wav = opus.parent_path() / "copy.wav";
  const auto i16 = audio::decode_opus_i16(opus);
  const auto pcm = audio::opus_to_whisper_pcm(opus);
  const auto copy = audio::opus_to_wav(opus, wav);
  ASSERT_FALSE(i16);
  ASSERT_FALSE(pcm);
  ASSERT_FALSE(copy);
  EXPECT_EQ(i16.error().text(), message);
  EXPECT_EQ(pcm.error().text(), message);
  EXPECT_EQ(copy.error().text(), message);
  EXPECT_FALSE(fs::exists(wav));
}

TEST(OpusBadInput, ReadersRefuseDamagedTracks) {
  GoodTrack good(6 * 48000);  // two audio pages
  ASSERT_EQ(good.pages.size(), 4u);
  const auto& bytes = good.bytes;
  const auto head = good.pages[0].body;

  auto pages_with = [&](std::function<void(std::vector<OggPage>&)> change) {
    auto pages = good.pages;
    change(pages);
    return serialize_ogg_pages(pages);
  };
  auto head_with = [&](std::size_t at, uint8_t value) {
    return pages_with([&](auto& pages) { pages[0].body[at] = value; });
  };
  const std::string identification = "read opus identification header failed: ";
  const std::string comment = "read opus comment header failed: ";
  const std::string ogg = std::string("read ogg page failed: ") + bad_ogg;
  const std::string decode = std::string("opus_decode failed: ") + codec_error;

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string message;
  };
  std::vector<uint8_t> bad_checksum = bytes;
  bad_checksum[bytes.size() - 10] ^= 0x40;
  const std::vector<Case> cases = {
      {"empty file", {}, identification + malformed},
      {"not Ogg at all", std::vector<uint8_t>(5000, 'x'), identification + malformed},
      {"truncated page", std::vector<uint8_t>(bytes.begin(), bytes.end() - 100), ogg},
      {"checksum mismatch", bad_checksum, ogg},
      {"missing page", pages_with([](auto& pages) { pages.erase(pages.begin() + 2); }), ogg},
      {"wrong identification magic", head_with(4, 'X'), identification + malformed},
      {"identification version 2", head_with(8, 2), identification + malformed},
      {"three channels", head_with(9, 3), identification + malformed},
      {"identification header of 18 bytes",
       pages_with([&](auto& pages) { set_packet(pages[0], std::vector<uint8_t>(head.begin(), head.end() - 1)); }),
       identification + malformed},
      {"bad OpusTags magic",
       pages_with([](auto& pages) { pages[1].body[4] = 'X'; }), comment + malformed},
      {"comment header of 11 bytes",
       pages_with([](auto& pages) { set_packet(pages[1], {'O', 'p', 'u', 's', 'T', 'a', 'g', 's', 0, 0, 0}); }),
       comment + malformed},
      {"no comment header",
       pages_with([](auto& pages) {
         pages.erase(pages.begin() + 1);
         renumber(pages);
       }),
       comment + malformed},
      {"headers only without end of stream", pages_with([](auto& pages) { pages.resize(1); }), comment + malformed},
      {"empty audio packet",
       pages_with([](auto& pages) { pages.back().lacing.insert(pages.back().lacing.begin(), 0); }), decode},
      {"packet libopus refuses",
       pages_with([](auto& pages) {
         // Code 3 with a frame count of 0.
         const std::size_t first = pages[2].lacing[0];
         pages[2].body.erase(pages[2].body.begin(), pages[2].body.begin() + static_cast<std::ptrdiff_t>(first));
         pages[2].body.insert(pages[2].body.begin(), {0x03, 0x00});
         pages[2].lacing[0] = 2;
       }),
       decode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = good.dir / "bad.opus";
    write_bytes(file, c.bytes);
    expect_refused(file, c.message);
  }
  expect_refused(good.dir / "missing.opus", "open " + (good.dir / "missing.opus").string() + ": No such file or directory");
}

// Random damage of every kind: each file must end in audio or in one of the readers' errors, never in a
// crash, a hang or a sanitizer report.
TEST(OpusBadInput, RandomMutationsEndInAudioOrAnError) {
  GoodTrack good(14400, 2);
  const auto& bytes = good.bytes;
  const auto file = good.dir / "mutant.opus";
  std::mt19937 random(20261212);
  auto below = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random() % n); };
  std::set<std::string> roots;
  int decoded = 0;

  const int mutations = 3000;
  for (int round = 0; round < mutations; ++round) {
    std::vector<uint8_t> mutant;
    const std::size_t kind = below(8);
    if (kind < 4) {
      // Raw damage: checksums will mostly catch it.
      mutant = bytes;
      const std::size_t at = below(mutant.size());
      switch (kind) {
        case 0: mutant[at] ^= static_cast<uint8_t>(1u << below(8)); break;
        case 1: mutant[at] = static_cast<uint8_t>(random()); break;
        case 2: mutant.resize(at); break;
        default: {
          std::vector<uint8_t> noise(1 + below(64));
          for (auto& b : noise) b = static_cast<uint8_t>(random());
          mutant.insert(mutant.begin() + static_cast<std::ptrdiff_t>(at), noise.begin(), noise.end());
        }
      }
    } else {
      // Damage behind valid checksums, so that it reaches the header checks and the codec.
      auto pages = good.pages;
      auto& page = pages[below(pages.size())];
      switch (kind) {
        case 4:
          if (!page.body.empty()) page.body[below(page.body.size())] ^= static_cast<uint8_t>(1u << below(8));
          break;
        case 5:
          if (!page.lacing.empty()) page.lacing[below(page.lacing.size())] = static_cast<uint8_t>(random());
          page.body.resize(std::accumulate(page.lacing.begin(), page.lacing.end(), std::size_t{0}),
                           static_cast<uint8_t>(random()));
          break;
        case 6:
          page.granule = below(3) == 0 ? -1 : static_cast<int64_t>(random()) - 1000;
          page.flags = static_cast<uint8_t>(below(8));
          break;
        default:
          if (below(2) == 0)
            pages.erase(pages.begin() + static_cast<std::ptrdiff_t>(below(pages.size())));
          else
            std::swap(pages[below(pages.size())], pages[below(pages.size())]);
      }
      mutant = serialize_ogg_pages(pages);
    }
    write_bytes(file, mutant);

    const auto i16 = audio::decode_opus_i16(file);
    const auto pcm = audio::opus_to_whisper_pcm(file);
    ASSERT_EQ(i16.has_value(), pcm.has_value()) << "round " << round;
    if (i16) {
      ++decoded;
      ASSERT_TRUE(i16->channels == 1 || i16->channels == 2);
      ASSERT_EQ(i16->samples.size() % static_cast<std::size_t>(i16->channels), 0u);
    } else {
      ASSERT_THAT(i16.error().root(), AnyOf(malformed, bad_ogg, codec_error)) << "round " << round;
      ASSERT_EQ(i16.error().text(), pcm.error().text());
      roots.insert(i16.error().root());
    }
  }
  // The mutations reached every kind of refusal, and some damage was harmless.
  EXPECT_EQ(roots.size(), 3u);
  EXPECT_GT(decoded, 0);
}

}  // namespace
}  // namespace minutari::test
