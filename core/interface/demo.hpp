#pragma once

#include "core/interface/core_result.hpp"

// Demo mode, which the application switches on at launch before any other call, and leaves for good
// before it relaunches without it.
namespace minutari::interface {

CoreResult demo_mode_enable();
// When the user turns demo mode off: the next demo session starts from a fresh demo library.
CoreResult demo_mode_leave();

}  // namespace minutari::interface
