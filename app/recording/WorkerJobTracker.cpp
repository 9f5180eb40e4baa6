#include "app/recording/WorkerJobTracker.h"

namespace minutari::app {

WorkerJobTracker::Outcome WorkerJobTracker::observe(const std::optional<QString>& current,
                                                    std::optional<TranscribeStage> stage, uint64_t queueDepth) {
  Outcome outcome;
  const bool jobTaken = queueDepth < lastQueueDepth_;
  lastQueueDepth_ = queueDepth;
  const bool running = stage && isRunningStage(*stage);
  const bool ended = stage == TranscribeStage::done || stage == TranscribeStage::failed;
  const bool sameMeeting = current == lastMeeting_;

  if (!sameMeeting) {
    // The worker moved on: whatever it did for the previous meeting is over.
    if (lastMeeting_ && jobOpen_) outcome.ended.append(closeJob(false));
    lastMeeting_ = current;
    jobOpen_ = current.has_value();
    takenUnseen_ = false;
  } else if (current && running && !jobOpen_) {
    // Another job of the same meeting.
    jobOpen_ = true;
    takenUnseen_ = false;
  } else if (current && ended && takenUnseen_) {
    outcome.ended.append(JobEnd{*current, false, stage == TranscribeStage::failed});
    takenUnseen_ = false;
  }
  if (jobOpen_ && running) lastRunningStage_ = stage;
  if (jobOpen_ && ended) outcome.ended.append(closeJob(stage == TranscribeStage::failed));
  if (sameMeeting && current && ended && jobTaken) takenUnseen_ = true;

  const bool idle = stage && !running && queueDepth == 0 && !takenUnseen_;
  idlePolls_ = idle ? idlePolls_ + 1 : 0;
  outcome.stopPolling = idlePolls_ >= 2;
  return outcome;
}

WorkerJobTracker::JobEnd WorkerJobTracker::closeJob(bool failed) {
  jobOpen_ = false;
  const bool transcription = lastRunningStage_ && isTranscriptionStage(*lastRunningStage_);
  lastRunningStage_.reset();
  return JobEnd{*lastMeeting_, transcription, failed};
}

}  // namespace minutari::app
