#pragma once

#include <memory>

namespace minutari::app {

// Whatever the core under contract needs for one test, held for the test: the stand-in core's state, or
// nothing for the real core, whose library lives wherever XDG_DATA_HOME points.
std::shared_ptr<void> startContractCore();

}  // namespace minutari::app
