// The records' computed fields in the stand-in core: the duration as the core works it out, the playback
// track as the stored one, file sizes from the files the test made, and no API keys.
#include "bridge/computed.hpp"

#include <filesystem>

namespace minutari::bridge::computed {

namespace {

int64_t sizeOf(const std::string& path) {
  std::error_code error;
  const auto size = path.empty() ? 0 : std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<int64_t>(size);
}

}  // namespace

int64_t duration_secs(const MeetingFfi& meeting) { return meeting.ended_at == 0 ? 0 : meeting.ended_at - meeting.started_at; }
std::string playback_mic_path(const MeetingFfi& meeting) { return meeting.mic_path; }
int64_t audio_bytes(const MeetingFfi& meeting) { return sizeOf(meeting.mic_path) + sizeOf(meeting.sys_path); }
int64_t video_bytes(const MeetingFfi& meeting) { return sizeOf(meeting.window_path); }
int64_t cache_bytes(const MeetingFfi&) { return 0; }
bool has_openai_key(const SettingsFfi&) { return false; }
bool has_anthropic_key(const SettingsFfi&) { return false; }

}  // namespace minutari::bridge::computed
