#include "core/audio/track_length.hpp"

#include "core/audio/ogg_opus_stream.hpp"

#include <ogg/ogg.h>
#include <opus/opus.h>

#include <optional>

namespace minutari::audio {
namespace {

// The frames one link plays, from its identification header `head_packet` to its end-of-stream packet;
// none when the decoder would refuse the link, or when the file ends before the link does.
std::optional<uint64_t> link_frames(ogg_opus::PacketReader& reader, const ogg_packet& head_packet,
                                    std::optional<int>& channels) {
  const auto head = ogg_opus::parse_head(head_packet);
  if (!head || (channels && *channels != head->channels)) return std::nullopt;
  channels = head->channels;
  ogg_packet packet;
  auto got = reader.next(packet);
  if (!got || !*got || !ogg_opus::is_tags(packet)) return std::nullopt;
  ogg_opus::PlayedFrames played(head->pre_skip);
  uint64_t frames = 0;
  for (;;) {
    got = reader.next(packet);
    if (!got || !*got || packet.bytes <= 0) return std::nullopt;
    const int decoded = opus_packet_get_nb_samples(packet.packet, static_cast<opus_int32>(packet.bytes),
                                                   static_cast<opus_int32>(opus_granule_rate));
    if (decoded < 0) return std::nullopt;
    const auto [from, to] = played.next(packet, decoded);
    frames += to - from;
    if (packet.e_o_s) return frames;
  }
}

}  // namespace

std::optional<uint64_t> opus_track_frames(const std::filesystem::path& track) {
  auto file = ogg_opus::open(track);
  if (!file) return std::nullopt;
  ogg_opus::PacketReader reader(file->get());
  std::optional<int> channels;
  uint64_t frames = 0;
  for (;;) {
    ogg_packet head;
    const auto got = reader.next(head);
    if (!got) return std::nullopt;
    if (!*got) break;
    const auto link = link_frames(reader, head, channels);
    if (!link) return std::nullopt;
    frames += *link;
  }
  if (!channels) return std::nullopt;
  return frames;
}

}  // namespace minutari::audio
