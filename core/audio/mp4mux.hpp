#pragma once

#include "core/error.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

struct AVFormatContext;
struct AVPacket;
struct AVCodecParameters;

// A window video with the meeting's mixed audio as one MP4: the video packets copied unchanged (H.264, or HEVC
// tagged "hev1" or "hvc1", with or without B-frames) beside AAC-LC audio, 48 kHz mono at 128 kbit/s, from
// FFmpeg's own encoder. libavformat reads and writes the containers.
namespace minutari::audio::mp4mux {

struct CloseInput {
  void operator()(AVFormatContext* context) const;
};
struct FreePacket {
  void operator()(AVPacket* packet) const;
};
struct FreeParameters {
  void operator()(AVCodecParameters* parameters) const;
};
using PacketPtr = std::unique_ptr<AVPacket, FreePacket>;

// A window video opened for reading. Only MP4 files are read; anything else fails to parse.
struct Reader {
  std::unique_ptr<AVFormatContext, CloseInput> input;
};
// Errors: "open <path>: <cause>" when the file cannot be read, "parse mp4 <path>: <cause>" when it is not MP4.
Result<Reader> open_reader(const std::filesystem::path& video);

// The access units in order, timed in 1/48000 s from the encoder (the first starts at minus the encoder's
// delay, which the container's edit list hides), and the stream's decoder configuration. The encoder is
// drained, so the units cover every sample.
struct AacTrack {
  std::vector<PacketPtr> units;
  std::unique_ptr<AVCodecParameters, FreeParameters> parameters;
};
// Errors: "aac encoder init: <cause>", "aac encode: <cause>".
Result<AacTrack> encode_aac_mono_48k(std::span<const int16_t> samples);

// Writes `destination` as the video track of `video` and `samples` as AAC audio. The video is checked before
// anything is encoded or written: "no video track in capture", or "unsupported window video codec <codec>;
// cannot remux to mp4" with FFmpeg's name of the codec ("vp9"). The file is written under a temporary name and renamed
// into place when complete; a failure leaves no partial file and the old destination unchanged.
Status remux_video_with_audio(const std::filesystem::path& video, std::span<const int16_t> samples,
                              const std::filesystem::path& destination);

}  // namespace minutari::audio::mp4mux
