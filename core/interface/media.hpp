#pragma once

#include "core/interface/core_result.hpp"
#include "core/interface/saved_tracks.hpp"

#include <cstdint>
#include <string>
#include <string_view>

// A meeting's files on their way in and out: a finished recording's tracks, imported media, exports.
namespace minutari::interface {

// Payload: the Ogg Opus track written beside the WAV.
CoreResult recording_convert_opus_track(std::string_view wav_path);
// With `transcribe`, the meeting is kept as waiting for its transcription from the moment it is stored.
SavedTracks recording_finalize_meeting(std::string_view meeting_id, std::string_view mic_opus_path,
                                      std::string_view sys_opus_path, bool transcribe);
// A database failure is only logged.
void recording_fail_meeting(std::string_view meeting_id, std::string_view message);

// Registers a 48 kHz 16-bit WAV (and a video, unless the path is blank) as a finished meeting named by
// `title`, its other side being the WAV and its microphone one second of silence. Payload: the new id. The
// database is checked before anything is written, and a failure removes every file the import wrote.
CoreResult import_recording(std::string_view wav_path, std::string_view video_path, std::string_view title,
                            int64_t started_at, int64_t duration_secs);

CoreResult export_meeting_mp3(std::string_view meeting_id, std::string_view destination);
CoreResult export_meeting_mp4(std::string_view meeting_id, std::string_view destination);
// Whether the meeting has a window video on disk.
bool meeting_can_export_mp4(std::string_view meeting_id);

// Created when missing; empty when it cannot be.
std::string audio_dir_path();

}  // namespace minutari::interface
