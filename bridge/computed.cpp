#include "bridge/computed.hpp"

#include "core/api_keys.hpp"
#include "core/interface/playback.hpp"
#include "core/interface/storage.hpp"

namespace minutari::bridge::computed {

namespace {

interface::MeetingFileSizes sizes_of(const MeetingFfi& meeting) {
  return interface::meeting_file_sizes(meeting.mic_path, meeting.sys_path, meeting.window_path);
}

}  // namespace

int64_t duration_secs(const MeetingFfi& meeting) {
  return meeting.ended_at == 0 ? 0 : meeting.ended_at - meeting.started_at;
}

std::string playback_mic_path(const MeetingFfi& meeting) { return interface::playback_mic_path(meeting.mic_path); }

int64_t audio_bytes(const MeetingFfi& meeting) { return sizes_of(meeting).audio; }

int64_t video_bytes(const MeetingFfi& meeting) { return sizes_of(meeting).video; }

int64_t cache_bytes(const MeetingFfi& meeting) { return sizes_of(meeting).cache; }

bool has_openai_key(const SettingsFfi&) { return settings::has_api_key("openai"); }

bool has_anthropic_key(const SettingsFfi&) { return settings::has_api_key("anthropic"); }

}  // namespace minutari::bridge::computed
