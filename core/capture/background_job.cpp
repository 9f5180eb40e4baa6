#include "core/capture/background_job.hpp"

#include "core/background_work.hpp"
#include "core/capture/mic.hpp"
#include "core/log.hpp"

namespace minutari::capture {
namespace {

constexpr std::string_view log_target = "minutari_core::capture::background_job";

void lower(background::Priority priority) {
  if (auto lowered = background::lower_calling_thread(priority); !lowered) {
    MINUTARI_LOG_WARN("long job left at its priority: {}", lowered.error().text());
  }
}

}  // namespace

void enter_background() {
  // Batch first: a recording that starts between the two steps finds this thread as batch work and idles it.
  lower(background::Priority::batch);
  if (recorder().capturing()) lower(background::Priority::idle);
}

}  // namespace minutari::capture
