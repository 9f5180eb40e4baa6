#pragma once

#include "core/error.hpp"

#include <ogg/ogg.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

// The Ogg and Opus framing that the track readers share: the packets of a file and its Opus headers, and the
// texts of their failures ("<step> failed: <cause>").
namespace minutari::audio::ogg_opus {

std::unexpected<Error> step_failure(std::string_view step, std::string_view cause);
std::unexpected<Error> malformed(std::string_view step);
std::unexpected<Error> bad_ogg();
std::unexpected<Error> codec_error(std::string_view step);

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// The file opened for reading; failure: context "open " + path.
Result<File> open(const std::filesystem::path& path);

// The packets of a file's logical stream, link after link when streams are chained: once a stream has
// ended, the next stream to begin is the next link. Pages of streams multiplexed beside the one being read
// are not ours to read and are skipped.
class PacketReader {
 public:
  explicit PacketReader(std::FILE* file);
  PacketReader(const PacketReader&) = delete;
  PacketReader& operator=(const PacketReader&) = delete;
  ~PacketReader();

  // The next packet; false at the end of the file. The packet's bytes stay valid until the next call.
  Result<bool> next(ogg_packet& packet);

 private:
  Result<bool> next_page(ogg_page& page);

  std::FILE* file_;
  ogg_sync_state sync_{};
  ogg_stream_state stream_{};
  bool serial_known_ = false;
  bool stream_ended_ = false;
  // Pages of the current stream so far, its first page (the identification header) included.
  uint64_t stream_pages_ = 0;
};

// What the decoders read of the identification header.
struct OpusHead {
  int channels;
  uint16_t pre_skip;
  int16_t output_gain;
};

// The header, when the packet is a version 1 identification header of one or two channels.
std::optional<OpusHead> parse_head(const ogg_packet& packet);

bool is_tags(const ogg_packet& packet);

// Which of a link's decoded frames it plays: none of its first frames while the identification header's
// pre-skip lasts, and the end-of-stream packet only up to its granule position (counted from the link's first
// frame, pre-skip included; a granule before the packet's start drops the packet, never earlier ones). Other
// granule positions play no part. The decoder and the track's length keep to this one rule.
class PlayedFrames {
 public:
  explicit PlayedFrames(uint16_t pre_skip) : to_skip_(pre_skip) {}

  struct Span {
    uint64_t from;
    uint64_t to;
  };
  // The played frames [from, to) of the link's next packet, of `frames` decoded frames.
  Span next(const ogg_packet& packet, int frames);

 private:
  uint64_t decoded_ = 0;
  uint64_t to_skip_;
};

}  // namespace minutari::audio::ogg_opus
