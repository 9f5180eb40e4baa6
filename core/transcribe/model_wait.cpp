#include "core/transcribe/model_wait.hpp"

#include "core/log.hpp"
#include "core/models/whisper_variants.hpp"
#include "core/settings.hpp"
#include "core/transcribe/worker.hpp"

#include <algorithm>
#include <mutex>

namespace minutari::transcribe {
namespace {

constexpr std::string_view log_target = "minutari_core::transcribe::model_wait";

struct Waiting {
  std::mutex mutex;
  std::vector<std::string> meetings;
};

// Never destroyed: a download thread may tell of a model while the process exits.
Waiting& WAITING() {
  static auto* waiting = new Waiting;
  return *waiting;
}

// Only the variant a job would use brings the waiting meetings back.
void queue_waiting_again(uint8_t ready_variant) {
  if (ready_variant != models::active_variant()) return;
  std::vector<std::string> due;
  {
    const std::lock_guard guard(WAITING().mutex);
    due.swap(WAITING().meetings);
  }
  for (const auto& meeting_id : due) {
    if (auto queued = transcribe_meeting(meeting_id); !queued) {
      MINUTARI_LOG_WARN("model ready, but meeting {} could not be queued again: {}", meeting_id,
                        queued.error().text());
      continue;
    }
    MINUTARI_LOG_INFO("model ready: meeting {} queued again", meeting_id);
  }
}

}  // namespace

bool model_missing() {
  return settings::current().transcription_backend == settings::TranscriptionBackend::local &&
         !models::variant_on_disk(models::active_variant());
}

void wait_for_model(std::string_view meeting_id) {
  const uint8_t variant = models::active_variant();
  static std::once_flag listening;
  std::call_once(listening, [] { models::on_variant_ready(queue_waiting_again); });
  {
    const std::lock_guard guard(WAITING().mutex);
    auto& meetings = WAITING().meetings;
    if (std::ranges::find(meetings, meeting_id) == meetings.end()) meetings.emplace_back(meeting_id);
  }
  MINUTARI_LOG_INFO("meeting {} waits for the Whisper model {}", meeting_id, models::whisper_spec(variant).model_id);
  // A download that ended between the failure and now told no one.
  if (models::variant_on_disk(variant)) queue_waiting_again(variant);
}

}  // namespace minutari::transcribe
