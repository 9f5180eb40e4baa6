#include "core/audio/decode.hpp"

#include "core/audio/opus_reader.hpp"
#include "core/audio/resample.hpp"

namespace minutari::audio {

Result<std::vector<float>> opus_to_whisper_pcm(const std::filesystem::path& opus) {
  constexpr float scale = 1.0f / 32767.0f;
  std::vector<float> output;
  std::vector<float> mono;
  Downsampler48kTo16k downsampler;
  auto decoded = decode_opus(opus, [&](std::span<const int16_t> frames, int channels) {
    const std::size_t count = frames.size() / static_cast<std::size_t>(channels);
    mono.resize(count);
    for (std::size_t frame = 0; frame < count; ++frame) {
      float sum = 0.0f;
      for (int channel = 0; channel < channels; ++channel)
        sum += frames[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)] * scale;
      mono[frame] = sum / static_cast<float>(channels);
    }
    downsampler.push(mono, output);
  });
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  return output;
}

}  // namespace minutari::audio
