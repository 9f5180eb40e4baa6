#include "core/interface/playback.hpp"

#include "core/audio/playback_cache.hpp"
#include "core/audio/track_length.hpp"
#include "core/audio/track_length_cache.hpp"
#include "core/db/meeting_times.hpp"
#include "core/paths.hpp"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <optional>

namespace minutari::interface {

std::string playback_mic_path(std::string_view mic_track) {
  return paths::path_text(paths::playback_mic_track(paths::path(std::string(mic_track))));
}

namespace {

// How much longer than its stored times a meeting's track may play: the times are whole seconds, and the
// recorder writes what it holds after the stop.
constexpr int64_t track_overrun_secs = 2;

// The longest of the tracks' lengths that fit the meeting's times, in whole seconds (`stored_secs` is a
// difference of two possible times, so the bound cannot overflow).
std::optional<int64_t> longest_fitting_secs(std::initializer_list<std::optional<uint64_t>> tracks,
                                            int64_t stored_secs) {
  const auto longest_frames = static_cast<uint64_t>(stored_secs + track_overrun_secs) * audio::opus_granule_rate;
  std::optional<uint64_t> longest;
  for (const auto frames : tracks) {
    if (frames && *frames <= longest_frames) longest = std::max(longest.value_or(0), *frames);
  }
  if (!longest) return std::nullopt;
  return static_cast<int64_t>(*longest / audio::opus_granule_rate);
}

}  // namespace

int64_t duration_from_times_secs(int64_t started_at, int64_t ended_at) {
  if (ended_at == 0) return 0;
  return db::seconds_between(started_at, ended_at).value_or(unknown_duration_secs);
}

int64_t meeting_duration_secs(int64_t started_at, int64_t ended_at, std::string_view mic_track,
                              std::string_view sys_track) {
  const int64_t stored_secs = duration_from_times_secs(started_at, ended_at);
  if (stored_secs <= 0) return stored_secs;
  auto& lengths = audio::track_lengths();
  return longest_fitting_secs({mic_track.empty() ? std::nullopt : lengths.played_mic_frames(mic_track),
                               sys_track.empty() ? std::nullopt : lengths.frames(sys_track)},
                              stored_secs)
      .value_or(stored_secs);
}

TracksMeasured measure_tracks(int64_t started_at, int64_t ended_at, std::string_view mic_track,
                              std::string_view sys_track) {
  TracksMeasured measured;
  const auto stored_secs = db::seconds_between(started_at, ended_at);
  if (!stored_secs) return measured;
  auto& lengths = audio::track_lengths();
  const auto mic = mic_track.empty() ? audio::TrackLengthCache::Look{} : lengths.look_now_at_played_mic(mic_track);
  const auto sys = sys_track.empty() ? audio::TrackLengthCache::Look{} : lengths.look_now(sys_track);
  measured.tracks = {.mic = mic.stamp, .sys = sys.stamp};
  measured.length_secs = longest_fitting_secs({mic.frames, sys.frames}, *stored_secs);
  return measured;
}

db::TrackStamps track_stamps(std::string_view mic_track, std::string_view sys_track) {
  return {.mic = mic_track.empty() ? std::nullopt : audio::TrackLengthCache::played_mic_stamp(mic_track),
          .sys = sys_track.empty() ? std::nullopt : file_stamp(paths::path(std::string(sys_track)))};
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
