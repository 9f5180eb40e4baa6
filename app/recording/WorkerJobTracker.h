#pragma once

#include "app/recording/RecordingStates.h"

#include <QList>
#include <QString>

#include <optional>

namespace minutari::app {

// Tells from successive polls of the core's worker when a job has ended and what kind of job it was. The
// worker keeps the meeting of its last job after the job ends, so an end is seen either as a change of the
// worker's meeting or as a running stage followed by `done` or `failed` for the same meeting; each job's
// end is reported once.
class WorkerJobTracker {
 public:
  struct JobEnd {
    QString meetingID;
    // The last running stage seen was one of a transcription. A summary's end, or an end never seen
    // running, is not.
    bool wasTranscription = false;
  };
  struct Outcome {
    // In the order they happened.
    QList<JobEnd> ended;
    // Two polls in a row found the worker idle with an empty queue.
    bool stopPolling = false;
  };

  // One poll. A stage code the worker does not know is none.
  Outcome observe(const std::optional<QString>& current, std::optional<TranscribeStage> stage, uint64_t queueDepth);
  // A poll (re)starts: idle polls are counted afresh.
  void restart() { idlePolls_ = 0; }

 private:
  JobEnd closeJob();

  std::optional<QString> lastMeeting_;
  // The job of `lastMeeting_` has not been reported yet.
  bool jobOpen_ = false;
  std::optional<TranscribeStage> lastRunningStage_;
  int idlePolls_ = 0;
};

}  // namespace minutari::app
