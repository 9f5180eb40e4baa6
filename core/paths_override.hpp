#pragma once

#include "core/error.hpp"

#include <filesystem>

// The folders a process may put in place of the user's library, for the demo library.
namespace minutari::paths {

// The audio folder in place of app_support_dir() / "audio", so that tracks, imports and playback copies of
// the demo library stay in its own folder; set with the database override, never cleared.
void set_audio_dir_override(std::filesystem::path folder);

// The demo library's playback copies and waveform peaks: cache_dir()'s "demo" folder, not created.
Result<std::filesystem::path> demo_audio_cache_dir();

}  // namespace minutari::paths
