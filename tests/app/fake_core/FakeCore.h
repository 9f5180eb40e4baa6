#pragma once

// A stand-in for the core in the application's tests: it exports the interface's C symbols (declared from
// the interface's table) and answers them from state a test scripts. It behaves as the real core does in
// the scenarios the contract tests run on both: one active recording at a time, meetings newest first,
// a worker that keeps the meeting of its last job after the job ends, the detection list, settings.
// Every call is logged; the handles it gives out are counted until released.

#include "core/capture/track_clock.hpp"
#include "tests/app/fake_core/generated/fake_handlers.hpp"

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace minutari::fake {

struct Call {
  std::string function;
  std::vector<std::string> arguments;
};

class FakeCore {
 public:
  // Status codes of the recording, as the core numbers them.
  enum RecordingStatus : uint8_t { idle, preparing, recording, stopping, finalizing, done, failed };
  // Stages of the worker, as the core numbers them.
  enum Stage : uint8_t { stageIdle = 0, stagePreparing = 1, stageSummary = 6, stageDone = 7, stageFailed = 8 };

  // Installs its handlers; one FakeCore exists at a time. The audio folder is "$XDG_DATA_HOME/Minutari/audio".
  FakeCore();
  // Removes every handler and forgets the call log.
  ~FakeCore();
  FakeCore(const FakeCore&) = delete;
  FakeCore& operator=(const FakeCore&) = delete;

  // Any function's behaviour can be replaced.
  Handlers& handlers() { return minutari::fake::handlers(); }

  std::vector<Call> calls() const;
  std::size_t callCount(std::string_view function) const;
  static std::size_t liveHandles();

  // Library.
  void addMeeting(MeetingFfi meeting);
  std::optional<MeetingFfi> meeting(std::string_view id) const;
  // Full-text searches mark every occurrence of `word` (as written) in the segments that
  // library_list_segments gives, whatever the query.
  void markWordInTranscripts(std::string word);
  std::string audioDir() const { return audioDir_; }

  // Recording.
  std::optional<uint8_t> recordingStatus() const;
  void setMicLevel(float level);
  float sysLevel() const;
  // The next recording_start fails with this reason.
  void failNextStart(std::string reason);

  // The worker's timeline: jobs wait in the queue until the test moves the worker on.
  void startNextJob();
  // The two halves of starting a job, with the moment between them in which the job has left the queue
  // and the worker still shows the previous job's stage.
  void takeNextJob();
  void beginTakenJob();
  void setStage(uint8_t stage, float progress);
  void finishJob();
  void failJob(std::string message);

  // Detection list.
  void setDetectionApps(std::vector<MeetingAppFfi> apps);
  std::vector<MeetingAppFfi> detectionApps() const;

  // Settings.
  void setSettings(SettingsFfi settings);
  SettingsFfi settings() const;
  void setOnboardingComplete(bool done);
  void setRecordWindow(bool on);
  // The API key the core holds in memory for a provider, empty when none.
  std::string apiKey(const std::string& provider) const;

 private:
  struct ActiveRecording {
    RecordingHandleFfi handle;
    uint8_t status = preparing;
    std::string error;
  };
  struct Job {
    std::string meetingID;
    bool summaryOnly = false;
  };

  void installRecording();
  void installLibrary();
  void installWorker();
  void installDetection();
  void installSettings();
  MeetingFfi* findMeeting(std::string_view id);
  CoreResult queueJob(const std::string& meetingID, bool summaryOnly);

  mutable std::mutex mutex_;
  std::string audioDir_;
  std::vector<MeetingFfi> meetings_;
  std::optional<ActiveRecording> recording_;
  std::string lastRecordingError_;
  std::optional<std::string> failNextStart_;
  float micLevel_ = 0.0F;
  float sysLevel_ = 0.0F;
  bool micMuted_ = false;
  // The system track is timed by the core's own rule, which needs no device: the recorder's tests check it.
  capture::TrackClock systemClock_{48'000};
  std::vector<Job> queue_;
  std::optional<Job> running_;
  std::optional<std::string> currentMeeting_;
  uint8_t stage_ = stageIdle;
  float progress_ = 0.0F;
  std::string lastJobError_;
  std::vector<MeetingAppFfi> detectionApps_;
  SettingsFfi settings_;
  bool onboardingComplete_ = false;
  bool recordWindow_ = false;
  bool semanticSearch_ = false;
  int64_t playbackCacheLimit_ = 2'000'000'000;
  std::map<std::string, std::string> apiKeys_;
};

}  // namespace minutari::fake
