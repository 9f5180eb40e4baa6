#include "core/audio/decode_pieces.hpp"

#include "core/audio/decode.hpp"
#include "core/audio/opus_writer.hpp"

#include "tests/support/audio_signals.hpp"
#include "tests/support/echo_meeting.hpp"
#include "tests/support/ogg_pages.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace minutari::test {
namespace {

namespace fs = std::filesystem;

// Four minutes of a call: speech with pauses, echo and noise.
struct CallTracks {
  TempDir dir;
  fs::path mono16k = dir / "mic.opus";
  fs::path stereo48k = dir / "stereo.opus";

  CallTracks() {
    const EchoMeeting meeting = make_echo_meeting(dir.path(), 4);
    EXPECT_TRUE(audio::mono16k_f32_to_opus(meeting.microphone, mono16k));
    // The microphone left and the other side right, each 16 kHz sample held for three 48 kHz frames.
    std::vector<int16_t> interleaved;
    interleaved.reserve(meeting.microphone.size() * 6);
    for (std::size_t i = 0; i < meeting.microphone.size(); ++i) {
      for (int repeat = 0; repeat < 3; ++repeat) {
        for (const float sample : {meeting.microphone[i], meeting.system[i]})
          interleaved.push_back(static_cast<int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767)));
      }
    }
    const fs::path wav = dir / "stereo.wav";
    write_wav_i16(wav, 48000, 2, interleaved);
    EXPECT_TRUE(audio::wav_to_opus(wav, stereo48k));
  }
};

const CallTracks& call_tracks() {
  static const CallTracks* tracks = new CallTracks;
  return *tracks;
}

std::string first_difference(const std::vector<float>& pieces, const std::vector<float>& whole) {
  if (pieces.size() != whole.size()) return std::to_string(pieces.size()) + " samples, not " + std::to_string(whole.size());
  const auto [at, _] = std::mismatch(pieces.begin(), pieces.end(), whole.begin());
  return at == pieces.end() ? "" : "first difference at sample " + std::to_string(at - pieces.begin());
}

TEST(DecodeInPieces, StitchesExactlyWhatOnePassDecodes) {
  for (const fs::path& track : {call_tracks().mono16k, call_tracks().stereo48k}) {
    const auto whole = audio::opus_to_whisper_pcm(track, 1);
    ASSERT_TRUE(whole) << whole.error().text();
    const auto packets = audio::gather_packets(track);
    ASSERT_TRUE(packets) << track;
    // Three pieces on two threads: one thread decodes two of them.
    for (const unsigned pieces : {3u, 4u}) {
      const auto stitched = audio::decode_in_pieces(*packets, pieces, 2);
      ASSERT_TRUE(stitched) << track << " in " << pieces << " pieces";
      EXPECT_EQ(first_difference(*stitched, *whole), "") << track << " in " << pieces << " pieces";
    }
  }
}

TEST(DecodeInPieces, LeavesTracksTooShortToCutToOnePass) {
  const TempDir dir;
  const fs::path track = dir / "short.opus";
  ASSERT_TRUE(audio::mono16k_f32_to_opus(tone_f32(16000 * 90, 440, 0.5, 16000), track));
  const auto packets = audio::gather_packets(track);
  ASSERT_TRUE(packets);
  EXPECT_FALSE(audio::decode_in_pieces(*packets, 2, 2)) << "pieces of 45 s";
  const auto decoded = audio::opus_to_whisper_pcm(track, 4);
  ASSERT_TRUE(decoded) << decoded.error().text();
  EXPECT_EQ(decoded->size(), (90 * 48000 - 132 + 2) / 3);
}

// Files that are not one plain stream are the one-pass decoder's, which decodes a chain link by link and
// refuses a file cut short.
TEST(DecodeInPieces, LeavesChainsAndCutFilesToOnePass) {
  const TempDir dir;
  const fs::path plain = dir / "plain.opus";
  ASSERT_TRUE(audio::mono16k_f32_to_opus(tone_f32(16000 * 130, 440, 0.5, 16000), plain));
  ASSERT_TRUE(audio::gather_packets(plain)) << "long enough for two pieces";
  const auto bytes = read_bytes(plain);
  std::string error;
  const auto pages = parse_ogg_pages(bytes, error);
  ASSERT_EQ(error, "");

  const fs::path chained = dir / "chained.opus";
  auto twice = bytes;
  twice.insert(twice.end(), bytes.begin(), bytes.end());
  write_bytes(chained, twice);
  const fs::path cut = dir / "cut.opus";
  write_bytes(cut, serialize_ogg_pages(std::vector<OggPage>(pages.begin(), pages.end() - 1)));

  EXPECT_FALSE(audio::gather_packets(chained));
  EXPECT_FALSE(audio::gather_packets(cut));
  const auto once = audio::opus_to_whisper_pcm(plain, 1);
  const auto chain = audio::opus_to_whisper_pcm(chained, 4);
  ASSERT_TRUE(once && chain);
  EXPECT_GT(chain->size(), 2 * once->size());
  EXPECT_TRUE(audio::opus_to_whisper_pcm(cut, 4)) << "a stream without its end decodes as far as it goes";
}

}  // namespace
}  // namespace minutari::test
