#pragma once

namespace minutari::app {

// Lets the allocator keep what the process frees for its next use instead of handing it back to the
// system at once. Large answers of the core (the whole meeting list, a transcript, a summary batch) are
// made and freed again and again; with glibc's defaults each of them gave its pages back and faulted them
// in anew, which cost four times the work itself. Call once, first thing in main().
void keepFreedMemoryForReuse();

}  // namespace minutari::app
