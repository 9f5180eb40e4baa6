// A track's length is what its decoder plays, for well-formed tracks and for the odd framings a file may
// carry, counted without decoding.
#include "core/audio/track_length.hpp"

#include "core/audio/opus_reader.hpp"
#include "tests/support/opus_track.hpp"
#include "tests/support/store_fixture.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace minutari::test {
namespace {

// The frames the track's decoder gives, as the player's copy holds them.
uint64_t decoded_frames(const std::filesystem::path& track) {
  const auto decoded = ok(audio::decode_opus_i16(track));
  return decoded.samples.size() / static_cast<std::size_t>(decoded.channels);
}

// The track's pages, changed by `change` and written back with their checksums.
void change_pages(const std::filesystem::path& track, const std::function<void(std::vector<OggPage>&)>& change) {
  std::string error;
  auto pages = parse_ogg_pages(read_bytes(track), error);
  ASSERT_EQ(error, "");
  change(pages);
  write_bytes(track, serialize_ogg_pages(pages));
}

constexpr std::size_t three_seconds = 144'000;

struct Framing {
  const char* name;
  std::function<void(const std::filesystem::path&)> make;
};

TEST(OpusTrackFrames, AreTheFramesTheDecoderPlays) {
  const std::vector<Framing> framings{
      {"one stream", [](const auto&) {}},
      {"a chain of two links that share a serial number",
       [](const auto& track) {
         auto bytes = read_bytes(track);
         const auto link = bytes;
         bytes.insert(bytes.end(), link.begin(), link.end());
         write_bytes(track, bytes);
       }},
      {"an end-of-stream granule below the pre-skip", [](const auto& track) { set_final_granule(track, 100); }},
      {"a first audio page that ends below its own samples",
       [](const auto& track) { change_pages(track, [](auto& pages) { pages.at(2).granule = 960; }); }},
      {"a stream starting 20 ms on", [](const auto& track) { shift_audio_granules(track, 960); }},
      {"a stream starting 10 s on", [](const auto& track) { shift_audio_granules(track, 480'000); }},
      {"an end-of-stream granule within the last packet",
       [](const auto& track) {
         change_pages(track, [](auto& pages) { pages.back().granule -= 500; });
       }},
  };
  TempDir folder;
  for (const std::size_t frames : {std::size_t{960}, three_seconds, std::size_t{300'001}}) {
    for (const auto& framing : framings) {
      SCOPED_TRACE(testing::Message() << framing.name << ", " << frames << " frames written");
      const auto track = folder / "t.opus";
      write_tone_track(track, frames);
      framing.make(track);
      EXPECT_EQ(audio::opus_track_frames(track), decoded_frames(track));
    }
  }
  const auto track = folder / "t.opus";
  write_tone_track(track, three_seconds);
  EXPECT_EQ(audio::opus_track_frames(track), three_seconds) << "exactly the frames written";
}

TEST(OpusTrackFrames, AreUnknownWhereTheDecoderPlaysNoWholeTrack) {
  TempDir folder;
  const auto track = folder / "t.opus";
  write_tone_track(track, three_seconds);
  change_pages(track, [](auto& pages) { pages.pop_back(); });
  EXPECT_EQ(audio::opus_track_frames(track), std::nullopt) << "no end of stream yet";

  write_tone_track(track, three_seconds);
  auto bytes = read_bytes(track);
  bytes.resize(bytes.size() - 10);
  write_bytes(track, bytes);
  EXPECT_EQ(audio::opus_track_frames(track), std::nullopt) << "cut inside its last page";

  write_tone_track(track, three_seconds);
  change_pages(track, [](auto& pages) { pages.at(0).body.at(9) = 3; });
  EXPECT_EQ(audio::opus_track_frames(track), std::nullopt) << "three channels";
}

}  // namespace
}  // namespace minutari::test
