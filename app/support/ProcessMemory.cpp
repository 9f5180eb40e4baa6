#include "app/support/ProcessMemory.h"

#include <malloc.h>

namespace minutari::app {

void keepFreedMemoryForReuse() {
  // Up to 64 MB of freed heap stays with the process, and blocks below 32 MB (glibc's own ceiling for its
  // adaptive threshold) come from the heap rather than from mappings of their own.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

}  // namespace minutari::app
