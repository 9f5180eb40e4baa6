#pragma once

#include <chrono>
#include <thread>

namespace minutari::test {

// Spends `duration` the way the real thing a stand-in plays spends time: a model's work, a video's decoding,
// an animated window's frame. Not a wait, as nothing is waited for: it gives calls made at the same time the
// chance to overlap, and a window the pace of a real one.
inline void take_time(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

}  // namespace minutari::test
