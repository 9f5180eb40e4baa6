#pragma once

#include <optional>

namespace minutari {

// The processors the scheduler lets this process use (what taskset or a container allows); none when that
// cannot be told.
std::optional<unsigned> usable_processors();

// Threads for one pass of a speech engine: the usable processors, at most 8; 4 when that can't be told.
unsigned thread_budget();

}  // namespace minutari
