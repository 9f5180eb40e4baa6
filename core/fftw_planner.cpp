#include "core/fftw_planner.hpp"

namespace minutari {

std::mutex& fftw_planner_mutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

}  // namespace minutari
