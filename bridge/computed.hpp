#pragma once

// Fields evaluated on every read, from the record and the current state of the files and the key store.

#include "bridge/generated/record_types.hpp"

#include <cstdint>
#include <string>

namespace minutari::bridge::computed {

// How long the meeting plays (its tracks' length; end minus start where they cannot be measured); -1 where the
// stored start or end is no time a meeting can have, or the end comes before the start.
int64_t duration_secs(const MeetingFfi& meeting);
std::string playback_mic_path(const MeetingFfi& meeting);
int64_t audio_bytes(const MeetingFfi& meeting);
int64_t video_bytes(const MeetingFfi& meeting);
int64_t cache_bytes(const MeetingFfi& meeting);

bool has_openai_key(const SettingsFfi& settings);
bool has_anthropic_key(const SettingsFfi& settings);

}  // namespace minutari::bridge::computed
