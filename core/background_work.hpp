#pragma once

#include "core/error.hpp"

// The long jobs (recognition, echo cancellation, speaker separation, embeddings, local summaries) run as
// background work, so that a call or the desktop beside them is never starved. Linux keeps the policy and nice
// value per thread, and a new thread inherits both from the thread that creates it: lowering a job's first
// thread before it opens its engines lowers every thread they start, the runtimes' thread pools among them.
namespace minutari::background {

enum class Priority {
  // SCHED_BATCH, 10 nice steps below the thread lowered (at most nice 19): a small share beside ordinary work,
  // and never preempting it when it wakes.
  batch,
  // SCHED_IDLE: only the time nothing else wants. An unprivileged thread cannot leave it again.
  idle,
};

// Lowers the calling thread. Fails with the system's reason when the policy or nice value is refused.
Status lower_calling_thread(Priority priority);

// Moves every thread of this process that runs as batch work to idle, for a recording that starts while a
// job runs.
void idle_batch_threads();

}  // namespace minutari::background
