#include "tests/support/mount_required.hpp"

#include <cstdlib>

namespace minutari::test {

bool may_skip_mounts() {
  const char* value = std::getenv("MINUTARI_TESTS_MAY_SKIP_MOUNTS");
  return value != nullptr && *value != '\0';
}

}  // namespace minutari::test
