#pragma once

#include <cstdint>
#include <string_view>

// How much disk the library and each meeting take. Nothing here fails: what cannot be examined counts 0.
namespace minutari::interface {

struct DiskUsageStats {
  int64_t audio_bytes = 0;  // every regular file at the top of the audio folder that is not a video
  int64_t video_bytes = 0;  // .mp4, .mov and .m4v files there, in any case
  int64_t db_bytes = 0;     // the database with its write-ahead log and shared-memory file
  int64_t call_count = 0;   // meetings of any status
};

DiskUsageStats library_disk_usage();

// What one meeting's files take, each read anew from the disk (an empty path counts 0). Three calls, so
// that a reader of one figure does not examine the files of the others.
// Both tracks and the echo-cancelled microphone track.
int64_t meeting_audio_bytes(std::string_view mic_path, std::string_view sys_path);
// The window video.
int64_t meeting_video_bytes(std::string_view window_path);
// Playback copies and waveform peaks of both tracks, named from their stems.
int64_t meeting_cache_bytes(std::string_view mic_path, std::string_view sys_path);

}  // namespace minutari::interface
