#include "core/audio/ogg_paginator.hpp"

#include <climits>

namespace minutari::audio {

OggPaginator::OggPaginator(uint32_t serial) { ogg_stream_init(&stream_, static_cast<int>(serial)); }

OggPaginator::~OggPaginator() { ogg_stream_clear(&stream_); }

Status OggPaginator::submit(std::span<const unsigned char> packet, int64_t granule, bool last) {
  ogg_packet op{};
  op.packet = const_cast<unsigned char*>(packet.data());  // libogg copies the bytes and never writes them
  op.bytes = static_cast<long>(packet.size());
  op.b_o_s = packet_number_ == 0;
  op.e_o_s = last;
  op.granulepos = granule;
  op.packetno = packet_number_++;
  if (ogg_stream_packetin(&stream_, &op) != 0) return fail("ogg paging failed");
  return {};
}

void OggPaginator::append(const ogg_page& page) {
  bytes_.insert(bytes_.end(), page.header, page.header + page.header_len);
  bytes_.insert(bytes_.end(), page.body, page.body + page.body_len);
}

Status OggPaginator::add_header(std::span<const unsigned char> packet) {
  if (auto submitted = submit(packet, 0, false); !submitted) return submitted;
  ogg_page page;
  while (ogg_stream_flush(&stream_, &page) != 0) append(page);
  return {};
}

Status OggPaginator::add_packet(std::span<const unsigned char> packet, int64_t granule, bool last) {
  if (auto submitted = submit(packet, granule, last); !submitted) return submitted;
  // With no byte limit, libogg closes a page only when its lacing table is full or the stream ends.
  ogg_page page;
  while (ogg_stream_pageout_fill(&stream_, &page, INT_MAX) != 0) append(page);
  return {};
}

}  // namespace minutari::audio
