#include "tests/support/ogg_pages.hpp"

#include <array>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace minutari::test {

namespace {

constexpr std::size_t header_bytes = 27;

uint64_t load(const uint8_t* in, int width) {
  uint64_t value = 0;
  for (int i = 0; i < width; ++i) value |= uint64_t{in[i]} << (8 * i);
  return value;
}

void store(uint8_t* out, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

uint32_t ogg_crc(std::span<const uint8_t> bytes) {
  static const auto table = [] {
    std::array<uint32_t, 256> entries{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
      entries[i] = r;
    }
    return entries;
  }();
  uint32_t crc = 0;
  for (uint8_t byte : bytes) crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFF];
  return crc;
}

std::vector<OggPage> parse_ogg_pages(std::span<const uint8_t> bytes, std::string& error) {
  std::vector<OggPage> pages;
  error.clear();
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto rest = bytes.subspan(at);
    if (rest.size() < header_bytes) {
      error = "page header cut short";
      break;
    }
    if (rest[0] != 'O' || rest[1] != 'g' || rest[2] != 'g' || rest[3] != 'S') {
      error = "no capture pattern";
      break;
    }
    if (rest[4] != 0) {
      error = "unknown page version";
      break;
    }
    const std::size_t segments = rest[26];
    if (rest.size() < header_bytes + segments) {
      error = "lacing table cut short";
      break;
    }
    std::size_t body_size = 0;
    for (std::size_t i = 0; i < segments; ++i) body_size += rest[header_bytes + i];
    const std::size_t page_size = header_bytes + segments + body_size;
    if (rest.size() < page_size) {
      error = "page body cut short";
      break;
    }
    std::vector<uint8_t> copy(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(page_size));
    const auto stored = static_cast<uint32_t>(load(copy.data() + 22, 4));
    store(copy.data() + 22, 0, 4);
    if (ogg_crc(copy) != stored) {
      error = "checksum mismatch";
      break;
    }
    OggPage page;
    page.flags = rest[5];
    page.granule = static_cast<int64_t>(load(rest.data() + 6, 8));
    page.serial = static_cast<uint32_t>(load(rest.data() + 14, 4));
    page.sequence = static_cast<uint32_t>(load(rest.data() + 18, 4));
    page.lacing.assign(rest.begin() + header_bytes, rest.begin() + static_cast<std::ptrdiff_t>(header_bytes + segments));
    page.body.assign(rest.begin() + static_cast<std::ptrdiff_t>(header_bytes + segments),
                     rest.begin() + static_cast<std::ptrdiff_t>(page_size));
    pages.push_back(std::move(page));
    at += page_size;
  }
  return pages;
}

std::vector<uint8_t> serialize_ogg_page(const OggPage& page) {
  std::vector<uint8_t> out(header_bytes + page.lacing.size());
  out[0] = 'O', out[1] = 'g', out[2] = 'g', out[3] = 'S';
  out[4] = 0;
  out[5] = page.flags;
  store(out.data() + 6, static_cast<uint64_t>(page.granule), 8);
  store(out.data() + 14, page.serial, 4);
  store(out.data() + 18, page.sequence, 4);
  out[26] = static_cast<uint8_t>(page.lacing.size());
  std::copy(page.lacing.begin(), page.lacing.end(), out.begin() + header_bytes);
  out.insert(out.end(), page.body.begin(), page.body.end());
  store(out.data() + 22, ogg_crc(out), 4);
  return out;
}

std::vector<uint8_t> serialize_ogg_pages(const std::vector<OggPage>& pages) {
  std::vector<uint8_t> out;
  for (const auto& page : pages) {
    const auto bytes = serialize_ogg_page(page);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

std::vector<OggPacket> ogg_packets(const std::vector<OggPage>& pages) {
  std::vector<OggPacket> packets;
  std::vector<uint8_t> open;
  for (const auto& page : pages) {
    std::size_t at = 0;
    std::size_t last_completed = packets.size();
    bool completed_any = false;
    for (uint8_t value : page.lacing) {
      open.insert(open.end(), page.body.begin() + static_cast<std::ptrdiff_t>(at),
                  page.body.begin() + static_cast<std::ptrdiff_t>(at + value));
      at += value;
      if (value < 255) {
        last_completed = packets.size();
        packets.push_back({std::move(open), -1, false});
        open.clear();
        completed_any = true;
      }
    }
    if (completed_any) {
      packets[last_completed].granule = page.granule;
      packets[last_completed].end_of_stream = page.last();
    }
  }
  return packets;
}

std::vector<uint8_t> read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::filesystem::path& file, std::span<const uint8_t> bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace minutari::test
