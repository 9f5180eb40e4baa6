#include "core/audio/thread_random.hpp"

#include <random>

namespace minutari::audio {

uint32_t thread_random_u32() {
  thread_local std::mt19937 generator{std::random_device{}()};
  return static_cast<uint32_t>(generator());
}

}  // namespace minutari::audio
