#pragma once

#include <mutex>
#include <utility>

namespace minutari {

// A value that threads read and replace whole, each access under one lock: a copy goes out, never a reference.
template <class T>
class SharedValue {
 public:
  T get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void set(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

}  // namespace minutari
