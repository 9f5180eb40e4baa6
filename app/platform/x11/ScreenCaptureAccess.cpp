#include "app/platform/x11/ScreenCaptureAccess.h"

#include "app/platform/x11/XcbConnection.h"

namespace minutari::app {

bool screenCaptureAvailable() { return XcbConnection::open().has_value(); }

}  // namespace minutari::app
