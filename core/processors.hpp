#pragma once

#include <cstddef>
#include <functional>
#include <optional>

namespace minutari {

// The processors the scheduler lets this process use (what taskset or a container allows); none when that
// cannot be told.
std::optional<unsigned> usable_processors();

// The usable processors that other work does not keep busy right now: the tasks the kernel finds runnable
// beside the caller, counted in proportion to the usable share of the machine, are taken off; at least one.
// None when the usable processors cannot be told.
std::optional<unsigned> free_processors();

// Threads for one pass of a speech engine: the free processors, at most 8; 4 when that can't be told. More
// threads than free processors only wait for one another.
unsigned thread_budget();

// Runs task(0) … task(count - 1) at once, task 0 on the calling thread and each other on a thread of its own,
// and returns when every one has ended.
void run_side_by_side(std::size_t count, const std::function<void(std::size_t)>& task);

// Runs task(0) … task(count - 1) on at most `threads` threads (the calling one among them), each thread
// taking the next task not yet taken, and returns when every one has ended.
void run_on_threads(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& task);

}  // namespace minutari
