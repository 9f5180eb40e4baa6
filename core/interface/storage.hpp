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

struct MeetingFileSizes {
  int64_t audio = 0;  // both tracks and the echo-cancelled microphone track
  int64_t video = 0;  // the window video
  int64_t cache = 0;  // playback copies and waveform peaks of both tracks, named from their stems
};

// An empty window path means no video.
MeetingFileSizes meeting_file_sizes(std::string_view mic_path, std::string_view sys_path, std::string_view window_path);

}  // namespace minutari::interface
