#pragma once

#include "core/error.hpp"

#include <ogg/ogg.h>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace minutari::audio {

// Lays the packets of one Ogg logical stream out on pages, in memory. Header packets get a page each; audio
// packets fill a page until its lacing table holds 255 values (a packet is split across pages only when the
// table fills in its middle), and the last packet's page is flushed at once with the end-of-stream flag.
// Sequence numbers, granule positions of pages and checksums are libogg's, as RFC 3533 has them.
class OggPaginator {
 public:
  explicit OggPaginator(uint32_t serial);
  OggPaginator(const OggPaginator&) = delete;
  OggPaginator& operator=(const OggPaginator&) = delete;
  ~OggPaginator();

  // A header packet (granule position 0) on a page of its own; the first one opens the stream.
  Status add_header(std::span<const unsigned char> packet);
  Status add_packet(std::span<const unsigned char> packet, int64_t granule, bool last);

  // The pages so far, one after the other, handed over.
  std::vector<unsigned char> take_bytes() { return std::move(bytes_); }

 private:
  Status submit(std::span<const unsigned char> packet, int64_t granule, bool last);
  void append(const ogg_page& page);

  ogg_stream_state stream_{};
  int64_t packet_number_ = 0;
  std::vector<unsigned char> bytes_;
};

}  // namespace minutari::audio
