#pragma once

#include "tests/support/wait.hpp"

#include <functional>

namespace minutari::test {

// Processes Qt events until `condition` holds or `limitMs` passes; returns whether it held. Looks at the
// condition every `between`, and handles events meanwhile.
[[nodiscard]] bool waitFor(const std::function<bool()>& condition, int limitMs = static_cast<int>(patience.count()),
                           std::chrono::milliseconds between = often);

// Returns once the work handed to the thread pool has finished and what it posted back has been handled,
// including work that those replies handed on. The point past which a late result would have landed: a test
// asserting that something does not happen asserts it after this.
void settleWork();

// Returns once the events posted before the call have been handled, those of deferred and coalesced updates
// included: a marker posted now has come through the queue behind them.
void settleEvents();

}  // namespace minutari::test
