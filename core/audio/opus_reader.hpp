#pragma once

#include "core/error.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

// Reading track files back. Any Ogg Opus file with one or two channels is decoded at 48 kHz with its header's
// output gain; the pre-skip is dropped and the stream's end is trimmed to the final granule position. Other
// granule positions are not used. A chained file (streams one after another) is decoded link by link, each
// with its own header, as one track. A file is refused at its first fault, and no partial audio comes back:
//   "<step> failed: Input audio was malformed"  missing or bad identification or comment header
//   "<step> failed: Failed to decode ogg"       a page that cannot be read (bad checksum, cut short, lost page,
//                                               a page after its stream's end, a link that begins before the
//                                               one before it ended)
//   "<step> failed: Encoding error"             a packet libopus refuses, or an empty audio packet
//   "read chained link failed: channel count changes"  links with different channel counts
namespace minutari::audio {

// Interleaved 16-bit samples at 48 kHz; `channels` is 1 or 2.
struct DecodedTrack {
  std::vector<int16_t> samples;
  int channels = 1;
};

// Hands the decoded audio over packet by packet, so that a caller can fold or convert it without holding
// the whole track twice. `frames` is interleaved, never empty. Returns false to stop decoding there.
using PcmConsumer = std::function<bool(std::span<const int16_t> frames, int channels)>;
// Returns the channel count, also when the consumer stopped the decoding.
Result<int> decode_opus(const std::filesystem::path& opus, const PcmConsumer& consume);

Result<DecodedTrack> decode_opus_i16(const std::filesystem::path& opus);

// Decodes a track into a 16-bit 48 kHz WAV (the player's copy), written through a temporary file so that a
// failure leaves the old copy; returns its length in frames. The copy has the track's channel count, but for a
// stereo track whose two channels carry one signal throughout (a microphone or a call that the audio server
// hands over as stereo): that is written once, as mono, which the player sends to both sides.
Result<uint64_t> opus_to_wav(const std::filesystem::path& opus, const std::filesystem::path& wav);

}  // namespace minutari::audio
