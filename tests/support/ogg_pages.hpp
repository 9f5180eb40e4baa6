#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

// An Ogg reader of the tests' own, written from RFC 3533 without libogg, to check the pages that the core
// writes and to build damaged files from good ones.
namespace minutari::test {

struct OggPage {
  uint8_t flags = 0;  // 1 continued packet, 2 beginning of stream, 4 end of stream
  int64_t granule = -1;
  uint32_t serial = 0;
  uint32_t sequence = 0;
  std::vector<uint8_t> lacing;
  std::vector<uint8_t> body;

  bool continued() const { return flags & 1; }
  bool first() const { return flags & 2; }
  bool last() const { return flags & 4; }
};

struct OggPacket {
  std::vector<uint8_t> data;
  // The granule position of the page the packet ends on when it is the last packet ending there, else -1.
  int64_t granule = -1;
  // Ends on a page that carries the end-of-stream flag, as that page's last packet.
  bool end_of_stream = false;
};

// The CRC-32 of RFC 3533 (polynomial 0x04c11db7, no reflection, initial value 0).
uint32_t ogg_crc(std::span<const uint8_t> bytes);

// Every page of `bytes`; `error` says why parsing stopped early (bad capture pattern, version, checksum,
// a page cut short) and stays empty when the whole input was pages.
std::vector<OggPage> parse_ogg_pages(std::span<const uint8_t> bytes, std::string& error);

// A page as bytes, its checksum computed afresh.
std::vector<uint8_t> serialize_ogg_page(const OggPage& page);
std::vector<uint8_t> serialize_ogg_pages(const std::vector<OggPage>& pages);

// The packets of the pages' lacing, in order (a packet still open after the last page is left out).
std::vector<OggPacket> ogg_packets(const std::vector<OggPage>& pages);

std::vector<uint8_t> read_bytes(const std::filesystem::path& file);
void write_bytes(const std::filesystem::path& file, std::span<const uint8_t> bytes);

}  // namespace minutari::test
