#include "app/recording/BootClock.h"

#include "app/bridge/CoreValues.h"

namespace minutari::app {

BootClock::time_point BootClock::now() { return time_point(duration(ffi::recording_clock_now())); }

}  // namespace minutari::app
