#include "core/interface/demo.hpp"

#include "core/demo/demo.hpp"

namespace minutari::interface {

CoreResult demo_mode_enable() { return core_result(demo::enable_demo_mode()); }

CoreResult demo_mode_leave() { return core_result(demo::leave_demo_mode()); }

}  // namespace minutari::interface
