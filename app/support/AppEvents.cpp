#include "app/support/AppEvents.h"

namespace minutari::app {

AppEvents& AppEvents::instance() {
  static AppEvents events;
  return events;
}

}  // namespace minutari::app
