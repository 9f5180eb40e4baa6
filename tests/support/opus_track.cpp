#include "tests/support/opus_track.hpp"

#include "core/audio/opus_writer.hpp"
#include "tests/support/audio_signals.hpp"

#include <opus/opus.h>

#include <gtest/gtest.h>

namespace minutari::test {

namespace {

uint32_t le32(const std::vector<uint8_t>& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}

}  // namespace

TrackLayout inspect_track(const std::filesystem::path& file) {
  TrackLayout layout;
  const auto bytes = read_bytes(file);
  layout.pages = parse_ogg_pages(bytes, layout.page_error);
  const auto packets = ogg_packets(layout.pages);
  if (packets.size() < 2 || packets[0].data.size() != 19 || packets[1].data.size() < 16) {
    ADD_FAILURE() << "no Opus headers in " << file;
    return layout;
  }
  const auto& head = packets[0].data;
  EXPECT_EQ(std::string(head.begin(), head.begin() + 8), "OpusHead");
  layout.version = head[8];
  layout.channels = head[9];
  layout.pre_skip = head[10] | head[11] << 8;
  layout.input_rate = le32(head, 12);
  layout.output_gain = static_cast<int16_t>(head[16] | head[17] << 8);
  layout.mapping_family = head[18];

  const auto& tags = packets[1].data;
  EXPECT_EQ(std::string(tags.begin(), tags.begin() + 8), "OpusTags");
  const uint32_t vendor_length = le32(tags, 8);
  if (tags.size() == 16 + vendor_length) {
    layout.vendor.assign(tags.begin() + 12, tags.begin() + 12 + vendor_length);
    layout.comment_count = le32(tags, 12 + vendor_length);
  } else {
    ADD_FAILURE() << "comment header of " << tags.size() << " bytes with a vendor string of " << vendor_length;
  }

  for (std::size_t i = 2; i < packets.size(); ++i) {
    const auto& packet = packets[i];
    const int duration = opus_packet_get_nb_samples(packet.data.data(), static_cast<opus_int32>(packet.data.size()), 48000);
    layout.audio.push_back({duration, packet.granule, packet.end_of_stream});
  }
  return layout;
}

namespace {

// The track's pages after `change`, written back with their checksums computed afresh.
template <class Change>
void rewrite_pages(const std::filesystem::path& track, Change change) {
  std::string error;
  auto pages = parse_ogg_pages(read_bytes(track), error);
  ASSERT_EQ(error, "") << track;
  change(pages);
  write_bytes(track, serialize_ogg_pages(pages));
}

}  // namespace

void write_tone_track(const std::filesystem::path& track, std::size_t frames) {
  const auto wav = track.parent_path() / (track.filename().string() + ".source.wav");
  write_wav_i16(wav, 48000, 1, tone_i16(frames, 1, 440, 0.3));
  ASSERT_TRUE(audio::wav_to_opus(wav, track));
  std::filesystem::remove(wav);
}

void shift_audio_granules(const std::filesystem::path& track, int64_t frames) {
  rewrite_pages(track, [&](std::vector<OggPage>& pages) {
    for (auto& page : pages) {
      if (page.granule > 0) page.granule += frames;  // the header pages lie at granule 0
    }
  });
}

void set_final_granule(const std::filesystem::path& track, int64_t granule) {
  rewrite_pages(track, [&](std::vector<OggPage>& pages) { pages.back().granule = granule; });
}

}  // namespace minutari::test
