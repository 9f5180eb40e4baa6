#pragma once

#include "app/recording/WorkerJobTracker.h"

#include <QHash>
#include <QString>

#include <optional>

namespace minutari::app {

// What became of each meeting's transcription in this run, so that a meeting without a transcript can say
// why: still waiting in the queue, failed with a reason, or transcribed and found nothing to write.
class TranscriptionOutcomes {
 public:
  enum class Kind { queued, failed, finished };
  struct Outcome {
    Kind kind = Kind::queued;
    // Why it failed; empty otherwise.
    QString reason;

    bool operator==(const Outcome&) const = default;
  };

  void queued(const QString& meetingID) { outcomes_.insert(meetingID, Outcome{Kind::queued, {}}); }
  void failed(const QString& meetingID, const QString& reason) {
    outcomes_.insert(meetingID, Outcome{Kind::failed, reason});
  }
  // A job of the worker ended. It counts when it was a transcription, or when a transcription of its meeting
  // was waiting (a job that fails at once is never seen running). `reason` is the worker's last error.
  // True when it counted as the meeting's transcription.
  bool jobEnded(const WorkerJobTracker::JobEnd& end, const QString& reason);
  std::optional<Outcome> of(const QString& meetingID) const;

 private:
  QHash<QString, Outcome> outcomes_;
};

}  // namespace minutari::app
