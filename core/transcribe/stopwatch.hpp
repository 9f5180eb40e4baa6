#pragma once

#include <chrono>

namespace minutari::transcribe {

// Seconds on the monotonic clock since it was made, for the timing lines of the log.
class Stopwatch {
 public:
  double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace minutari::transcribe
