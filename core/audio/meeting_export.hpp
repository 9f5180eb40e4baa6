#pragma once

#include "core/db/meeting.hpp"
#include "core/error.hpp"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

// Exporting a meeting to a file the user chose. Everything runs on the calling thread; the database is read
// once. The destination is replaced only by a complete file.
namespace minutari::audio {

// The meeting's two tracks, each folded to mono, added sample by sample without alignment or scaling (the
// shorter one silent past its end) and clamped to 16 bits: mono 48 kHz, as long as the longer track. The
// microphone side is the echo-cancelled track when it exists.
struct MeetingMix {
  std::vector<int16_t> samples;
  db::MeetingRow meeting;
};
// Errors: "db unavailable", the database's, "meeting <id> not found", the decoder's.
Result<MeetingMix> mixed_pcm_for(std::string_view meeting_id);

Status export_meeting_mp3(std::string_view meeting_id, const std::filesystem::path& destination);

// The meeting's window video with the mix as AAC audio. Errors beside the mix's and the remuxer's: "meeting has
// no window recording to export as mp4".
Status export_meeting_mp4(std::string_view meeting_id, const std::filesystem::path& destination);

}  // namespace minutari::audio
