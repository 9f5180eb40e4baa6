#include "core/audio/ogg_opus_stream.hpp"

#include "core/audio/output_file.hpp"
#include "core/little_endian.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace minutari::audio::ogg_opus {

namespace {

constexpr std::size_t read_chunk_bytes = 65536;

}  // namespace

std::unexpected<Error> step_failure(std::string_view step, std::string_view cause) {
  return std::unexpected(Error(std::string(cause)).context(std::string(step) + " failed"));
}
std::unexpected<Error> malformed(std::string_view step) { return step_failure(step, "Input audio was malformed"); }
std::unexpected<Error> bad_ogg() { return step_failure("read ogg page", "Failed to decode ogg"); }
std::unexpected<Error> codec_error(std::string_view step) { return step_failure(step, "Encoding error"); }

Result<File> open(const std::filesystem::path& path) {
  File file(std::fopen(path.c_str(), "rbe"));
  if (!file) {
    const std::error_code code(errno, std::system_category());
    return std::unexpected(error_from(code).context("open " + path.string()));
  }
  return file;
}

PacketReader::PacketReader(std::FILE* file) : file_(file) { ogg_sync_init(&sync_); }

PacketReader::~PacketReader() {
  ogg_sync_clear(&sync_);
  if (serial_known_) ogg_stream_clear(&stream_);
}

Result<bool> PacketReader::next(ogg_packet& packet) {
  for (;;) {
    if (serial_known_) {
      const int got = ogg_stream_packetout(&stream_, &packet);
      if (got == 1) return true;
      if (got < 0) return bad_ogg();  // a page is missing
    }
    ogg_page page;
    auto more = next_page(page);
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) return false;
    const int serial = ogg_page_serialno(&page);
    const bool begins = ogg_page_bos(&page) != 0;
    if (!serial_known_) {
      ogg_stream_init(&stream_, serial);
      serial_known_ = true;
    } else if (stream_ended_) {
      if (!begins) {
        if (serial == stream_.serialno) return bad_ogg();  // a page after the end of its stream
        continue;
      }
      ogg_stream_reset_serialno(&stream_, serial);
      stream_ended_ = false;
      stream_pages_ = 0;
    } else if (serial != stream_.serialno) {
      // A stream that begins after ours has pages of its own, while ours never ended: a chain cut short.
      if (begins && stream_pages_ > 1) return bad_ogg();
      continue;
    }
    if (ogg_stream_pagein(&stream_, &page) != 0) return bad_ogg();
    ++stream_pages_;
    stream_ended_ = ogg_page_eos(&page) != 0;
  }
}

Result<bool> PacketReader::next_page(ogg_page& page) {
  for (;;) {
    const int got = ogg_sync_pageout(&sync_, &page);
    if (got == 1) return true;
    // Bytes skipped: before the first page they are not Ogg at all, after it they are a damaged page.
    if (got < 0) {
      if (serial_known_) return bad_ogg();
      continue;
    }
    char* buffer = ogg_sync_buffer(&sync_, read_chunk_bytes);
    if (!buffer) return bad_ogg();
    const std::size_t read = std::fread(buffer, 1, read_chunk_bytes, file_);
    if (read == 0) {
      if (std::ferror(file_)) return bad_ogg();
      // What is left is the start of a page that the file cuts short.
      if (serial_known_ && sync_.fill > sync_.returned) return bad_ogg();
      return false;
    }
    ogg_sync_wrote(&sync_, static_cast<long>(read));
  }
}

std::optional<OpusHead> parse_head(const ogg_packet& packet) {
  if (packet.bytes < 19 || std::memcmp(packet.packet, "OpusHead", 8) != 0 || packet.packet[8] != 1) return {};
  const int channels = packet.packet[9];
  if (channels != 1 && channels != 2) return {};
  return OpusHead{channels, load_le<uint16_t>(packet.packet + 10), load_le<int16_t>(packet.packet + 16)};
}

bool is_tags(const ogg_packet& packet) {
  return packet.bytes >= 12 && std::memcmp(packet.packet, "OpusTags", 8) == 0;
}

PlayedFrames::Span PlayedFrames::next(const ogg_packet& packet, int frames) {
  const auto count = static_cast<uint64_t>(frames);
  decoded_ += count;
  uint64_t to = count;
  if (packet.e_o_s && packet.granulepos >= 0 && decoded_ > static_cast<uint64_t>(packet.granulepos))
    to -= std::min(to, decoded_ - static_cast<uint64_t>(packet.granulepos));
  const uint64_t from = std::min(to_skip_, to);
  to_skip_ -= std::min(to_skip_, count);
  return {from, std::max(from, to)};
}

}  // namespace minutari::audio::ogg_opus
