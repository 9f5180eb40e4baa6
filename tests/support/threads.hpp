#pragma once

#include <sys/types.h>

namespace minutari::test {

// The kernel's id of the calling thread.
pid_t current_thread_id();

// Whether the thread `id` of this process sleeps, as a thread blocked on a lock does: the point a test waits
// for before it checks that a call it started went no further.
bool thread_sleeps(pid_t id);

}  // namespace minutari::test
