#include "core/audio/decode.hpp"

#include "core/audio/decode_pieces.hpp"
#include "core/audio/opus_reader.hpp"
#include "core/audio/resample.hpp"
#include "core/processors.hpp"

namespace minutari::audio {

namespace {

// More pieces than threads: a thread the scheduler holds back on a busy machine then leaves only a small share
// for the others to wait on, at the cost of a few seconds' pre-roll and seam per piece.
constexpr unsigned pieces_per_thread = 4;

Result<std::vector<float>> decode_in_one_pass(const std::filesystem::path& opus) {
  std::vector<float> output;
  std::vector<float> mono;
  Downsampler48kTo16k downsampler;
  auto decoded = decode_opus(opus, [&](std::span<const int16_t> frames, int channels) {
    fold_to_mono(frames, channels, mono);
    downsampler.push(mono, output);
    return true;
  });
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  return output;
}

}  // namespace

Result<std::vector<float>> opus_to_whisper_pcm(const std::filesystem::path& opus) {
  return opus_to_whisper_pcm(opus, thread_budget());
}

Result<std::vector<float>> opus_to_whisper_pcm(const std::filesystem::path& opus, unsigned threads) {
  if (threads > 1) {
    if (const auto track = gather_packets(opus)) {
      if (auto pieces = decode_in_pieces(*track, threads * pieces_per_thread, threads)) return std::move(*pieces);
    }
  }
  return decode_in_one_pass(opus);
}

}  // namespace minutari::audio
