#pragma once

namespace minutari::audio {

// Sends FFmpeg's own messages through the core logger (target "minutari_core::audio::ffmpeg": its errors as
// errors, warnings as warnings, its information as debug lines) instead of standard error. Process-wide;
// every caller of the FFmpeg libraries calls it first, later calls do nothing.
void route_ffmpeg_log();

}  // namespace minutari::audio
