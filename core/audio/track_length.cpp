#include "core/audio/track_length.hpp"

#include "core/audio/ogg_opus_stream.hpp"
#include "core/little_endian.hpp"

#include <ogg/ogg.h>
#include <opus/opus.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

namespace minutari::audio {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t page_header_bytes = 27;
// The largest Ogg page: its header, 255 lacing values and 255 segments of 255 bytes.
constexpr std::size_t largest_page_bytes = page_header_bytes + 255 + 255 * 255;
constexpr unsigned char end_of_stream_flag = 0x04;
// A stream cut out of a longer one starts past granule zero; beyond this its track is no length to trust.
constexpr int64_t latest_trusted_start = opus_granule_rate;
// The first audio page ends within this many packets (2.4 s of the shortest frames), or the stream's start
// is not read at all.
constexpr int start_search_packets = 1000;

struct Page {
  std::span<const unsigned char> bytes;
  std::size_t header_bytes;
};

// The complete page at the start of `bytes`, when one is there.
std::optional<Page> page_at(std::span<const unsigned char> bytes) {
  if (bytes.size() < page_header_bytes || std::memcmp(bytes.data(), "OggS", 4) != 0 || bytes[4] != 0)
    return std::nullopt;
  const std::size_t segments = bytes[26];
  if (bytes.size() < page_header_bytes + segments) return std::nullopt;
  std::size_t body = 0;
  for (std::size_t i = 0; i < segments; ++i) body += bytes[page_header_bytes + i];
  const std::size_t header = page_header_bytes + segments;
  if (bytes.size() < header + body) return std::nullopt;
  return Page{bytes.first(header + body), header};
}

bool intact(const Page& page) {
  std::vector<unsigned char> copy(page.bytes.begin(), page.bytes.end());
  ogg_page checked{copy.data(), static_cast<long>(page.header_bytes), copy.data() + page.header_bytes,
                   static_cast<long>(copy.size() - page.header_bytes)};
  ogg_page_checksum_set(&checked);
  return std::equal(copy.begin() + 22, copy.begin() + 26, page.bytes.begin() + 22);
}

uint32_t serial(const Page& page) { return load_le<uint32_t>(page.bytes.data() + 14); }

std::optional<std::vector<unsigned char>> read_at(std::FILE* file, long offset, std::size_t count) {
  std::vector<unsigned char> bytes(count);
  if (std::fseek(file, offset, SEEK_SET) != 0 || std::fread(bytes.data(), 1, count, file) != count) return std::nullopt;
  return bytes;
}

// Where the stream's first sample lies on the granule scale: zero for a stream that begins at its start.
// RFC 7845 lets a stream cut out of a longer one start later, and its final granule then counts what was
// cut too. The first page that ends a packet tells: its granule less the samples of the packets up to it.
std::optional<int64_t> first_sample_granule(std::FILE* file) {
  std::rewind(file);
  ogg_opus::PacketReader reader(file);
  ogg_packet packet;
  int64_t samples = 0;
  for (int index = 0; index < start_search_packets; ++index) {
    const auto more = reader.next(packet);
    if (!more || !*more) return std::nullopt;
    if (index < 2) continue;  // the identification and comment headers
    const int frames = opus_packet_get_nb_samples(packet.packet, static_cast<opus_int32>(packet.bytes),
                                                  static_cast<opus_int32>(opus_granule_rate));
    if (frames < 0) return std::nullopt;
    samples += frames;
    if (packet.granulepos < 0) continue;
    // Only a stream's last page may end before its samples do (it trims the end).
    if (packet.e_o_s) return std::max<int64_t>(packet.granulepos - samples, 0);
    if (packet.granulepos < samples) return std::nullopt;
    return packet.granulepos - samples;
  }
  return std::nullopt;
}

std::optional<uint64_t> measure(const fs::path& track, uint64_t size) {
  auto file = ogg_opus::open(track);
  if (!file || size < page_header_bytes) return std::nullopt;
  const auto head_bytes = read_at(file->get(), 0, static_cast<std::size_t>(std::min<uint64_t>(size, largest_page_bytes)));
  if (!head_bytes) return std::nullopt;
  const auto head = page_at(*head_bytes);
  if (!head || !intact(*head)) return std::nullopt;
  const auto packet = head->bytes.subspan(head->header_bytes);
  if (packet.size() < 19 || std::memcmp(packet.data(), "OpusHead", 8) != 0) return std::nullopt;
  const uint16_t pre_skip = load_le<uint16_t>(packet.data() + 10);
  const auto start = first_sample_granule(file->get());
  if (!start || *start > latest_trusted_start) return std::nullopt;

  const std::size_t tail_size = static_cast<std::size_t>(std::min<uint64_t>(size, largest_page_bytes));
  const auto tail = read_at(file->get(), static_cast<long>(size - tail_size), tail_size);
  if (!tail) return std::nullopt;
  // The last page is the one that ends exactly at the end of the file.
  for (std::size_t at = tail_size - page_header_bytes + 1; at-- > 0;) {
    const auto page = page_at(std::span(*tail).subspan(at));
    if (!page || at + page->bytes.size() != tail_size) continue;
    if (!intact(*page) || serial(*page) != serial(*head) || !(page->bytes[5] & end_of_stream_flag)) return std::nullopt;
    const auto granule = load_le<int64_t>(page->bytes.data() + 6);
    if (granule < 0) return std::nullopt;
    return static_cast<uint64_t>(std::max<int64_t>(granule - *start - pre_skip, 0));
  }
  return std::nullopt;
}

}  // namespace

std::optional<uint64_t> opus_track_frames(const fs::path& track) {
  std::error_code size_error;
  const uint64_t size = fs::file_size(track, size_error);
  if (size_error) return std::nullopt;
  return measure(track, size);
}

}  // namespace minutari::audio
