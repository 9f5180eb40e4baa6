#pragma once

#include "core/error.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

// Where the library lives on disk and how a meeting's track files are named. The library folder is
// $XDG_DATA_HOME/Minutari (default ~/.local/share/Minutari), the folder of files that can be made again
// $XDG_CACHE_HOME/Minutari (default ~/.cache/Minutari); every getter creates its folder on each call.
namespace minutari::paths {

using std::filesystem::path;

Result<path> app_support_dir();
// The library folder app_support_dir() names, neither created nor looked at: for a reader that must leave
// a missing library missing.
Result<path> library_dir();
Result<path> models_dir();
Result<path> audio_dir();
Result<path> cache_dir();
// The playback copies and waveform peaks: cache_dir(), or its "demo" folder for the demo library.
Result<path> audio_cache_dir();
Result<path> demo_dir();

// The database file: the override once set (its parent folder created, never failing), else
// app_support_dir() / "db.sqlite".
Result<path> db_path();
// Only the demo library sets it, before the database is first used; nothing clears it.
void set_db_path_override(path database);

struct TrackPaths {
  path mic;
  path sys;
};
// Live WAV files of a new recording: <id>.mic.wav and <id>.sys.wav in the audio folder.
Result<TrackPaths> audio_paths_for(std::string_view meeting_id);
// Final tracks <base>.mic.opus and <base>.sys.opus in the audio folder.
Result<TrackPaths> final_audio_paths_for(std::string_view base);

// The echo-cancelled track beside a microphone track: <stem>.clean.opus ("b.mic.opus" -> "b.mic.clean.opus").
path clean_mic_path(const path& mic_track);
// The microphone track to play or export: the echo-cancelled one when something is there (links followed),
// else `mic_track` itself.
path playback_mic_track(const path& mic_track);

// "%Y%m%d_%H%M" of the local start time, then "_" + sanitised title and "_" + sanitised topic when not empty;
// cut on a character boundary to `max_basename_bytes`, so that every track name built from it, with a
// " (n)" from unique_opus_basename, fits in a file name (255 bytes).
std::string recording_basename(int64_t start_unix_seconds, std::string_view title, std::string_view topic);
inline constexpr std::size_t max_basename_bytes = 255 - std::string_view(".mic.clean.opus").size() - 10;

// A title made safe as part of a file name: separators and control characters replaced, white space
// collapsed, dots trimmed, at most 60 characters.
std::string sanitize_name_component(std::string_view text);

// `base`, or "base (n)" with the smallest n >= 2, such that no track file of that base exists in `folder`
// (microphone, system, echo-cancelled microphone, window video).
std::string unique_opus_basename(const path& folder, std::string_view base);

// A path as the database stores it and the interface hands it out: the file system's bytes, whatever they
// are, since a name made UTF-8 no longer reaches its file.
std::string path_text(const path& file);
// A path as a message or a log line shows it: UTF-8, each ill-formed sequence replaced by U+FFFD.
std::string shown_path(const path& file);

// Whether something is at `file`, symbolic links followed: a dangling link, or a path that cannot be tested
// (an embedded NUL), counts as absent.
bool exists_following_links(const path& file);

}  // namespace minutari::paths
