#include "core/recording/status.hpp"

namespace minutari::recording {

std::string_view status_name(Status status) {
  switch (status) {
    case Status::idle: return "Idle";
    case Status::preparing: return "Preparing";
    case Status::recording: return "Recording";
    case Status::stopping: return "Stopping";
    case Status::finalizing: return "Finalizing";
    case Status::done: return "Done";
    case Status::failed: return "Failed";
  }
  return "Unknown";
}

}  // namespace minutari::recording
