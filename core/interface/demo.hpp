#pragma once

#include "core/interface/core_result.hpp"

// Demo mode, which the application switches on at launch before any other call.
namespace minutari::interface {

CoreResult demo_mode_enable();

}  // namespace minutari::interface
