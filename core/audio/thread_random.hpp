#pragma once

#include <cstdint>

namespace minutari::audio {

// A 32-bit random number from this thread's own generator, seeded once per thread from the system's
// entropy source: calls on different threads share nothing.
uint32_t thread_random_u32();

}  // namespace minutari::audio
