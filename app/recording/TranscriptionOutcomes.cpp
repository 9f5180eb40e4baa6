#include "app/recording/TranscriptionOutcomes.h"

namespace minutari::app {

bool TranscriptionOutcomes::jobEnded(const WorkerJobTracker::JobEnd& end, const QString& reason) {
  const std::optional<Outcome> before = of(end.meetingID);
  const bool awaited = before && before->kind == Kind::queued;
  if (!end.wasTranscription && !awaited) return false;
  outcomes_.insert(end.meetingID, end.failed ? Outcome{Kind::failed, reason} : Outcome{Kind::finished, {}});
  return true;
}

std::optional<TranscriptionOutcomes::Outcome> TranscriptionOutcomes::of(const QString& meetingID) const {
  const auto found = outcomes_.constFind(meetingID);
  if (found == outcomes_.constEnd()) return std::nullopt;
  return *found;
}

}  // namespace minutari::app
