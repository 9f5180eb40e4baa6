#pragma once

#include <cstdint>
#include <string_view>

namespace minutari::recording {

// The state of the one active recording; the same byte reaches the application's phase. The core sets only
// preparing, recording, stopping and failed: the others belong to the application's phase.
enum class Status : uint8_t {
  idle = 0,
  preparing = 1,
  recording = 2,
  stopping = 3,
  finalizing = 4,
  done = 5,
  failed = 6,
};

// "Idle", "Preparing", ...: the form messages show.
std::string_view status_name(Status status);

}  // namespace minutari::recording
