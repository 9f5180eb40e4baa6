#pragma once

// The kernel's memory counters of this process, for the benchmarks that print peak resident memory.
#include <fstream>
#include <string>

namespace minutari::bench {

// A counter of /proc/self/status in kB (VmRSS now, VmHWM the highest since the last reset); -1 when absent.
inline long status_kb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// Resets VmHWM to the present resident size.
inline void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace minutari::bench
