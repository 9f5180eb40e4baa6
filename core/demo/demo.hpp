#pragma once

#include "core/error.hpp"

#include <filesystem>

// The demo library: a fixed, fictional library that the application shows instead of the user's own. It lives
// in the "demo" folder of the library folder, with a database of its own and its tracks in "demo/audio";
// nothing in demo mode reaches the user's database or audio folder. What the user changes in it stays from
// one launch to the next until demo mode is left.
namespace minutari::demo {

// The demo library's database file, whether or not it has been seeded.
Result<std::filesystem::path> database_path();

// Points this process's database and audio folder at the demo library, which is seeded first unless it was
// seeded before. Must run before anything opens the database: the process opens it once and never again.
Status enable_demo_mode();

// Ends the demo library of this user: the next enable_demo_mode seeds it afresh. Its playback copies and
// waveform peaks go with it, and so do the demo folders left empty.
Status leave_demo_mode();

// Keeps the demo database at `database` once a seeding completed (a "seeded" mark beside it, set when a
// seeding completes or finds the thirty demo meetings with all their tracks in `audio_folder`), whatever was
// changed in it since; otherwise empties it and seeds it again. Either way, a "<key>.window.mp4" placed in
// `video_folder` becomes that meeting's window video. A failed seeding keeps the meetings seeded before it
// and sets no mark; the next call starts over.
Status seed_if_empty(const std::filesystem::path& database, const std::filesystem::path& audio_folder,
                     const std::filesystem::path& video_folder);

// Removes the demo database at `database`, its mark and `audio_folder` with everything in it (tracks,
// imports, playback copies); the placed videos stay.
Status forget_demo_library(const std::filesystem::path& database, const std::filesystem::path& audio_folder);

}  // namespace minutari::demo
