#include "core/interface/playback.hpp"

#include "core/audio/playback_cache.hpp"
#include "core/audio/track_length.hpp"
#include "core/audio/track_length_cache.hpp"
#include "core/paths.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace minutari::interface {

std::string playback_mic_path(std::string_view mic_track) {
  return paths::path_text(paths::playback_mic_track(paths::path(std::string(mic_track))));
}

namespace {

// How much longer than its stored times a meeting's track may play: the times are whole seconds, and the
// recorder writes what it holds after the stop.
constexpr int64_t track_overrun_secs = 2;

// The track's length when it can be measured and fits the meeting's times.
std::optional<uint64_t> trusted(std::optional<uint64_t> frames, int64_t stored_secs) {
  const int64_t longest_secs = stored_secs + track_overrun_secs;
  if (!frames || longest_secs < 0) return std::nullopt;
  if (*frames > static_cast<uint64_t>(longest_secs) * audio::opus_granule_rate) return std::nullopt;
  return frames;
}

}  // namespace

int64_t meeting_duration_secs(int64_t started_at, int64_t ended_at, std::string_view mic_track,
                              std::string_view sys_track) {
  if (ended_at == 0) return 0;
  const int64_t stored_secs = ended_at - started_at;
  auto& lengths = audio::track_lengths();
  std::optional<uint64_t> longest;
  for (const auto frames : {mic_track.empty() ? std::nullopt : lengths.played_mic_frames(mic_track),
                            sys_track.empty() ? std::nullopt : lengths.frames(sys_track)}) {
    if (const auto fitting = trusted(frames, stored_secs)) longest = std::max(longest.value_or(0), *fitting);
  }
  if (!longest) return stored_secs;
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
                     paths::path_text);
}

}  // namespace minutari::interface
