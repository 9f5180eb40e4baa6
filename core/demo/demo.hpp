#pragma once

#include "core/error.hpp"

#include <filesystem>

// The demo library: a fixed, fictional library that the application shows instead of the user's own. It lives
// in the "demo" folder of the library folder, with a database of its own and its tracks in "demo/audio";
// nothing in demo mode reaches the user's database.
namespace minutari::demo {

// The demo library's database file, whether or not it has been seeded.
Result<std::filesystem::path> database_path();

// Points this process's database at the demo library, which is seeded first unless it is complete. Must run
// before anything opens the database: the process opens it once and never again.
Status enable_demo_mode();

// Keeps the demo database at `database` when it holds exactly the thirty demo meetings and all their tracks
// are in `audio_folder`; otherwise empties it and seeds it again. Either way, a "<key>.window.mp4" placed in
// `video_folder` becomes that meeting's window video. A failed seeding keeps the meetings seeded before it;
// the next call finds the library incomplete and starts over.
Status seed_if_empty(const std::filesystem::path& database, const std::filesystem::path& audio_folder,
                     const std::filesystem::path& video_folder);

}  // namespace minutari::demo
