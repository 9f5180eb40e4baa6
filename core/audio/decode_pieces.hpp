#pragma once

#include "core/audio/ogg_opus_stream.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

// Decoding a track to processing audio in pieces side by side. An Opus decoder carries state from packet to
// packet, so a piece starts decoding a few seconds before its first packet (the pre-roll), by which time its
// decoder gives what a decoder that ran from the start gives. Each piece also decodes a second past its end,
// and that stretch must equal, sample for sample, what the next piece decoded there; otherwise the next piece
// is decoded again with a longer pre-roll, and when that does not make them equal either, the pieces are not
// used and the caller decodes the track in one pass.
namespace minutari::audio {

// A track of one link that ends on its end-of-stream packet, its audio packets gathered in memory.
struct TrackPackets {
  struct Packet {
    std::size_t offset = 0;  // into `bytes`
    std::size_t size = 0;
    uint64_t first_frame = 0;  // decoded frames before the packet, the pre-skip included
    int frames = 0;            // at 48 kHz
  };
  ogg_opus::OpusHead head{};
  std::vector<unsigned char> bytes;
  std::vector<Packet> packets;
  // Decoded frames, the pre-skip included, up to which the track's samples are kept.
  uint64_t kept_end = 0;
};

// The packets of a plain track; none for a file that is not one (chained, damaged, cut short...), which the
// one-pass decoder reads or refuses with its own errors.
std::optional<TrackPackets> gather_packets(const std::filesystem::path& opus);

// The track as processing audio, exactly as the one-pass decoder gives it, from at most `pieces` pieces
// decoded on `threads` threads; none when a piece fails to decode or a seam does not match.
std::optional<std::vector<float>> decode_in_pieces(const TrackPackets& track, unsigned pieces, unsigned threads);

// Every interleaved frame as the mean of its channels, each sample scaled by 1/32767, into `mono`.
void fold_to_mono(std::span<const int16_t> frames, int channels, std::vector<float>& mono);

}  // namespace minutari::audio
