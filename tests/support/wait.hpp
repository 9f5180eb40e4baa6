#pragma once

#include <chrono>
#include <thread>

namespace minutari::test {

// How long a test waits for something before it gives up. Generous: on a loaded machine the slow case is
// many times the usual one, and a wait ends the moment its condition holds, so the length costs nothing when
// things work.
inline constexpr std::chrono::milliseconds patience = std::chrono::minutes(1);

// How often a wait looks at its condition: often, unless looking is costly (a query of a database another
// process writes, a child process to run), when a wait may look less often.
inline constexpr std::chrono::milliseconds often = std::chrono::milliseconds(2);

// The tests' one way to wait: until `condition` holds, or `limit` passes. Returns whether it held. There is
// no wait for a time: a test that needs "later" waits for the event that proves it. The few places that
// cannot are listed with their reasons in tests/support/fixed_waits.txt, and scripts/check_waits.py fails
// on any other.
template <typename Condition>
[[nodiscard]] bool wait_until(Condition&& condition, std::chrono::milliseconds limit = patience,
                std::chrono::milliseconds between = often) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(between);
  }
  return true;
}

}  // namespace minutari::test
