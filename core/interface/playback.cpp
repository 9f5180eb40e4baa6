#include "core/interface/playback.hpp"

#include "core/audio/playback_cache.hpp"
#include "core/audio/track_length.hpp"
#include "core/paths.hpp"
#include "core/text.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace minutari::interface {

std::string playback_mic_path(std::string_view mic_track) {
  return text::valid_utf8(paths::playback_mic_track(paths::path(std::string(mic_track))).native());
}

int64_t meeting_duration_secs(int64_t started_at, int64_t ended_at, std::string_view mic_track,
                              std::string_view sys_track) {
  if (ended_at == 0) return 0;
  std::optional<uint64_t> longest;
  const auto measure = [&](const paths::path& track) {
    if (const auto frames = audio::opus_track_frames(track)) longest = std::max(longest.value_or(0), *frames);
  };
  if (!mic_track.empty()) measure(paths::playback_mic_track(paths::path(std::string(mic_track))));
  if (!sys_track.empty()) measure(paths::path(std::string(sys_track)));
  if (!longest) return ended_at - started_at;
  return static_cast<int64_t>(*longest / audio::opus_granule_rate);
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
