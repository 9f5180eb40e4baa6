#include "bridge/computed.hpp"

#include "core/api_keys.hpp"
#include "core/interface/meeting_lengths.hpp"
#include "core/interface/playback.hpp"
#include "core/interface/storage.hpp"

namespace minutari::bridge::computed {

int64_t duration_secs(const MeetingFfi& meeting) {
  if (const auto known = interface::known_duration_secs(meeting.id, meeting.started_at, meeting.ended_at,
                                                        meeting.mic_path, meeting.sys_path)) {
    return *known;
  }
  return interface::meeting_duration_secs(meeting.started_at, meeting.ended_at, meeting.mic_path, meeting.sys_path);
}

std::string playback_mic_path(const MeetingFfi& meeting) { return interface::playback_mic_path(meeting.mic_path); }

int64_t audio_bytes(const MeetingFfi& meeting) {
  return interface::meeting_audio_bytes(meeting.mic_path, meeting.sys_path);
}

int64_t video_bytes(const MeetingFfi& meeting) { return interface::meeting_video_bytes(meeting.window_path); }

int64_t cache_bytes(const MeetingFfi& meeting) {
  return interface::meeting_cache_bytes(meeting.mic_path, meeting.sys_path);
}

bool has_openai_key(const SettingsFfi&) { return settings::has_api_key("openai"); }

bool has_anthropic_key(const SettingsFfi&) { return settings::has_api_key("anthropic"); }

}  // namespace minutari::bridge::computed
