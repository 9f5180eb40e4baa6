#include "core/interface/playback.hpp"

#include "core/audio/playback_cache.hpp"
#include "core/paths.hpp"
#include "core/text.hpp"

#include <cstdio>

namespace minutari::interface {

std::string playback_mic_path(std::string_view mic_track) {
  return text::valid_utf8(paths::playback_mic_track(paths::path(std::string(mic_track))).native());
}

std::vector<float> waveform_buckets(std::string_view track, uint32_t buckets) {
  auto peaks = audio::waveform_buckets(paths::path(std::string(track)), buckets);
  if (!peaks) {
    std::fprintf(stderr, "waveform_buckets failed: %s\n", peaks.error().text().c_str());
    return {};
  }
  return std::move(*peaks);
}

CoreResult playback_wav_for_opus(std::string_view track) {
  return core_result(audio::playback_wav_for_opus(paths::path(std::string(track))),
                     [](const paths::path& copy) { return text::valid_utf8(copy.native()); });
}

}  // namespace minutari::interface
