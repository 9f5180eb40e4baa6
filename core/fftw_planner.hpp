#pragma once

#include <mutex>

namespace minutari {

// FFTW's planner is not re-entrant, across the whole process: every plan is made and destroyed under this lock.
std::mutex& fftw_planner_mutex();

}  // namespace minutari
