#pragma once

#include <atomic>

namespace minutari::app {

// A level handed between threads: written by the capture, read by the GUI's tick.
class AtomicFloat {
 public:
  float load() const { return value_.load(std::memory_order_relaxed); }
  void store(float value) { value_.store(value, std::memory_order_relaxed); }

 private:
  std::atomic<float> value_{0.0F};
};

}  // namespace minutari::app
