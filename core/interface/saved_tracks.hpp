#pragma once

#include "core/interface/core_result.hpp"
#include "core/recording/finalize.hpp"

#include <string>

namespace minutari::interface {

// A saved recording's tracks as the application receives them: both final paths on success, the failure's
// whole text otherwise. Paths travel as paths, never inside a message.
struct SavedTracks {
  CoreResult outcome;
  std::string mic_path;
  std::string sys_path;
};

inline SavedTracks saved_tracks(const Result<recording::FinalTracks>& saved) {
  if (!saved) return {.outcome = {.message = saved.error().text(), .ok = false}, .mic_path = {}, .sys_path = {}};
  return {.outcome = {.message = {}, .ok = true}, .mic_path = saved->mic, .sys_path = saved->sys};
}

}  // namespace minutari::interface
