#pragma once

// What shares the processors with recognition in its benchmarks: busy loops standing for other work, and a
// stand-in for a call's audio thread. Header-only.
#include <pthread.h>
#include <sys/mman.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace minutari::bench {

inline double clock_seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// `count` threads on the processors of the thread that makes them, until the object ends. Each first runs
// `lower` (none: they stay at ordinary priority), then either spins on the processor alone or, as the call
// stand-in's reference, keeps mapping, filling and unmapping a buffer of the size a recognition pass moves
// about (its model's weights read and packed, a window's activations).
class BusyLoops {
 public:
  enum class Work { spin, memory };

  explicit BusyLoops(int count, Work work = Work::spin, const std::function<void()>& lower = {}) {
    for (int i = 0; i < count; ++i) {
      loops_.emplace_back([this, work, lower] {
        if (lower) lower();
        while (!stop_.load(std::memory_order_relaxed)) {
          if (work == Work::memory) churn();
        }
      });
    }
  }
  ~BusyLoops() { stop_ = true; }
  BusyLoops(const BusyLoops&) = delete;
  BusyLoops& operator=(const BusyLoops&) = delete;

  // The processor time the loops have had, in seconds: taken off the process's to leave another's share.
  double cpu_seconds() {
    double total = 0;
    for (auto& loop : loops_) {
      clockid_t clock{};
      if (pthread_getcpuclockid(loop.native_handle(), &clock) == 0) total += clock_seconds(clock);
    }
    return total;
  }

 private:
  static constexpr std::size_t buffer_bytes = std::size_t{256} << 20;

  static void churn() {
    void* buffer = mmap(nullptr, buffer_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (buffer == MAP_FAILED) return;
    std::memset(buffer, 1, buffer_bytes);
    munmap(buffer, buffer_bytes);
  }

  std::atomic<bool> stop_{false};
  std::vector<std::jthread> loops_;
};

// How a call's audio thread fared: the wake-ups' lateness and the periods whose work ended after the period.
struct CallFigures {
  double p99_late_ms = 0;
  double missed_pct = 0;
  std::size_t periods = 0;
};

// A thread at ordinary priority that wakes every 10 ms, on absolute deadlines, and does 1 ms of processor work
// each time, as a call's audio thread does; it runs until the object ends or figures() is asked for.
class CallStandIn {
 public:
  CallStandIn() : thread_([this] { run(); }) {}
  ~CallStandIn() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  CallStandIn(const CallStandIn&) = delete;
  CallStandIn& operator=(const CallStandIn&) = delete;

  CallFigures figures() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    CallFigures result;
    result.periods = late_ms_.size();
    if (late_ms_.empty()) return result;
    std::sort(late_ms_.begin(), late_ms_.end());
    result.p99_late_ms = late_ms_[std::min(late_ms_.size() - 1, late_ms_.size() * 99 / 100)];
    result.missed_pct = 100.0 * static_cast<double>(missed_) / static_cast<double>(late_ms_.size());
    return result;
  }

 private:
  static constexpr long period_ns = 10'000'000;
  static constexpr double work_s = 0.001;

  static timespec after(timespec at, long ns) {
    at.tv_nsec += ns;
    at.tv_sec += at.tv_nsec / 1'000'000'000;
    at.tv_nsec %= 1'000'000'000;
    return at;
  }
  static double seconds_of(timespec at) {
    return static_cast<double>(at.tv_sec) + static_cast<double>(at.tv_nsec) / 1e9;
  }

  void run() {
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    while (!stop_.load(std::memory_order_relaxed)) {
      deadline = after(deadline, period_ns);
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
      late_ms_.push_back((clock_seconds(CLOCK_MONOTONIC) - seconds_of(deadline)) * 1000);
      // Work measured in processor time: time taken from this thread stretches it in wall time.
      const double start = clock_seconds(CLOCK_THREAD_CPUTIME_ID);
      while (clock_seconds(CLOCK_THREAD_CPUTIME_ID) - start < work_s) {
      }
      if (clock_seconds(CLOCK_MONOTONIC) > seconds_of(after(deadline, period_ns))) ++missed_;
    }
  }

  std::atomic<bool> stop_{false};
  std::vector<double> late_ms_;
  std::size_t missed_ = 0;
  std::thread thread_;
};

}  // namespace minutari::bench
