#include "app/support/ProcessEnd.h"

#include <cstdio>
#include <cstdlib>

namespace minutari::app {

void endProcess(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace minutari::app
