#pragma once

#include "app/recording/RecordingStates.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace minutari::app {

// Tells from successive polls of the core's worker when a job has ended and what kind of job it was. The
// worker keeps the meeting of its last job after the job ends, so an end shows as a change of the worker's
// meeting, as a running stage followed by `done` or `failed` for the same meeting, or as a job gone from
// the queue that no poll saw run. Each job's end is reported once.
class WorkerJobTracker {
 public:
  struct JobEnd {
    QString meetingID;
    // The last running stage seen was one of a transcription. A summary's end, or an end never seen
    // running, is not.
    bool wasTranscription = false;
    // The worker showed `failed` for it; an end seen only as the worker moving on is not.
    bool failed = false;
  };
  struct Outcome {
    // In the order they happened.
    QList<JobEnd> ended;
    // Two polls in a row found the worker idle with an empty queue; one alone may fall between the worker
    // taking a job and showing its stage.
    bool stopPolling = false;
  };

  // One poll. A stage code the worker does not know is none.
  Outcome observe(const std::optional<QString>& current, std::optional<TranscribeStage> stage, uint64_t queueDepth);
  // The application queued a job.
  void queued() { ++lastQueueDepth_; }
  // A poll (re)starts: idle polls are counted afresh.
  void restart() { idlePolls_ = 0; }

 private:
  JobEnd closeJob(bool failed);

  std::optional<QString> lastMeeting_;
  // The job of `lastMeeting_` has not been reported yet.
  bool jobOpen_ = false;
  std::optional<TranscribeStage> lastRunningStage_;
  // A job left the queue while the worker showed its previous job's end; if the next poll still shows
  // that, the job ended unseen.
  bool takenUnseen_ = false;
  uint64_t lastQueueDepth_ = 0;
  int idlePolls_ = 0;
};

}  // namespace minutari::app
