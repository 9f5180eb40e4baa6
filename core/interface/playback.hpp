#pragma once

#include "core/interface/core_result.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the player asks of a meeting's tracks.
namespace minutari::interface {

// The track the player should use for the microphone: the echo-cancelled one when it exists (links
// followed), else the given track. Never fails; ill-formed UTF-8 comes back as U+FFFD.
std::string playback_mic_path(std::string_view mic_track);

// How long a meeting plays, in whole seconds (truncated, as the player shows its length): its longer track,
// the microphone as played; end − start as stored where neither track can be measured or fits those times
// (a track playing well past end − start has framing not to be trusted), and 0 without an end. Track
// lengths come from the process's cache (audio::track_lengths), so a replaced track shows within its
// trust period.
int64_t meeting_duration_secs(int64_t started_at, int64_t ended_at, std::string_view mic_track,
                              std::string_view sys_track);

// One peak per bucket, 0..1. A failure is written to standard error and gives an empty list.
std::vector<float> waveform_buckets(std::string_view track, uint32_t buckets);
// Payload: the playback WAV's path.
CoreResult playback_wav_for_opus(std::string_view track);

}  // namespace minutari::interface
