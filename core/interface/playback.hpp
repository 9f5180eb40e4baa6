#pragma once

#include "core/db/meeting.hpp"
#include "core/interface/core_result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the player asks of a meeting's tracks.
namespace minutari::interface {

// The track the player should use for the microphone: the echo-cancelled one when it exists (links
// followed), else the given track. Never fails; ill-formed UTF-8 comes back as U+FFFD.
std::string playback_mic_path(std::string_view mic_track);

// What a meeting's length reads where its stored start or end is no time a meeting can have, or its end
// comes before its start: unknown, never a difference of such times.
inline constexpr int64_t unknown_duration_secs = -1;

// How long a meeting lasted by its stored times alone: end − start, 0 without an end, unknown_duration_secs
// where the times are impossible.
int64_t duration_from_times_secs(int64_t started_at, int64_t ended_at);

// How long a meeting plays, in whole seconds (truncated, as the player shows its length): its longer track,
// the microphone as played; duration_from_times_secs where neither track can be measured or fits those
// times (a track playing well past end − start has framing not to be trusted), or where the times are
// impossible. Track lengths come from the process's cache (audio::track_lengths), so a replaced track shows
// within its trust period.
int64_t meeting_duration_secs(int64_t started_at, int64_t ended_at, std::string_view mic_track,
                              std::string_view sys_track);

// A meeting's length measured from its tracks as they are on disk now, and the stamps of the files measured;
// no length where no track could be measured, none fits the meeting's times, or the times are impossible.
struct TracksMeasured {
  std::optional<int64_t> length_secs;
  db::TrackStamps tracks;
};
TracksMeasured measure_tracks(int64_t started_at, int64_t ended_at, std::string_view mic_track,
                              std::string_view sys_track);

// The stamps of a meeting's tracks on disk now (the microphone as it plays), nothing measured.
db::TrackStamps track_stamps(std::string_view mic_track, std::string_view sys_track);

// One peak per bucket, 0..1. A failure is written to standard error and gives an empty list.
std::vector<float> waveform_buckets(std::string_view track, uint32_t buckets);
// Payload: the playback WAV's path.
CoreResult playback_wav_for_opus(std::string_view track);

}  // namespace minutari::interface
