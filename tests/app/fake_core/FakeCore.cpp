#include "tests/app/fake_core/FakeCore.h"

#include "bridge/handles.hpp"

#include <QDir>
#include <QUuid>

#include <algorithm>
#include <chrono>

namespace minutari::fake {

namespace {

struct CallLog {
  std::mutex mutex;
  std::vector<Call> calls;
};

CallLog& callLog() {
  static CallLog log;
  return log;
}

CoreResult succeeded(std::string message = {}) { return CoreResult{std::move(message), true}; }
CoreResult refused(std::string message) { return CoreResult{std::move(message), false}; }

int64_t now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string libraryAudioDir() {
  QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
  if (dataHome.isEmpty()) dataHome = QDir::homePath() + QStringLiteral("/.local/share");
  return (dataHome + QStringLiteral("/Minutari/audio")).toStdString();
}

const char* statusName(uint8_t status) {
  static constexpr const char* names[] = {"Idle", "Preparing", "Recording", "Stopping", "Finalizing", "Done", "Failed"};
  return status < std::size(names) ? names[status] : "Unknown";
}

}  // namespace

Handlers& handlers() {
  static Handlers installed;
  return installed;
}

void record_call(const char* function, std::vector<std::string> arguments) {
  auto& log = callLog();
  std::lock_guard lock(log.mutex);
  log.calls.push_back(Call{function, std::move(arguments)});
}

FakeCore::FakeCore() : audioDir_(libraryAudioDir()) {
  settings_.qwen_model = 1;
  installRecording();
  installLibrary();
  installWorker();
  installDetection();
  installSettings();
}

FakeCore::~FakeCore() {
  handlers() = Handlers{};
  auto& log = callLog();
  std::lock_guard lock(log.mutex);
  log.calls.clear();
}

std::vector<Call> FakeCore::calls() const {
  auto& log = callLog();
  std::lock_guard lock(log.mutex);
  return log.calls;
}

std::size_t FakeCore::callCount(std::string_view function) const {
  auto& log = callLog();
  std::lock_guard lock(log.mutex);
  return static_cast<std::size_t>(
      std::count_if(log.calls.begin(), log.calls.end(), [&](const Call& call) { return call.function == function; }));
}

std::size_t FakeCore::liveHandles() { return bridge::live_handle_count(); }

// ---- recording ----

void FakeCore::installRecording() {
  auto& h = handlers();
  h.recording_start = [this]() -> std::optional<RecordingHandleFfi> {
    std::lock_guard lock(mutex_);
    if (failNextStart_) {
      lastRecordingError_ = *std::exchange(failNextStart_, std::nullopt);
      return std::nullopt;
    }
    if (recording_ && recording_->status != done && recording_->status != failed) {
      lastRecordingError_ = std::string("recording already in progress: status=") + statusName(recording_->status);
      return std::nullopt;
    }
    const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    RecordingHandleFfi handle{id, audioDir_ + "/" + id + ".mic.wav", audioDir_ + "/" + id + ".sys.wav"};
    QDir().mkpath(QString::fromStdString(audioDir_));
    recording_ = ActiveRecording{.handle = handle};
    sysLevel_ = 0.0F;
    lastRecordingError_.clear();
    MeetingFfi row;
    row.id = id;
    row.started_at = now();
    row.mic_path = handle.mic_path;
    row.sys_path = handle.sys_path;
    row.status = "preparing";
    meetings_.push_back(std::move(row));
    return handle;
  };
  h.recording_last_error = [this] {
    std::lock_guard lock(mutex_);
    return lastRecordingError_;
  };
  h.recording_mark_sys_started = [this] {
    std::lock_guard lock(mutex_);
    if (!recording_) return refused("no recording");
    if (recording_->status == preparing) {
      recording_->status = recording;
      if (auto* row = findMeeting(recording_->handle.id)) row->status = "recording";
    }
    return succeeded();
  };
  h.recording_snapshot = [this]() -> std::optional<RecordingSnapshotFfi> {
    std::lock_guard lock(mutex_);
    if (!recording_) return std::nullopt;
    const bool micRunning = recording_->status == recording || recording_->status == stopping;
    RecordingSnapshotFfi snapshot;
    snapshot.id = recording_->handle.id;
    snapshot.status = recording_->status;
    snapshot.mic_level = micRunning && !micMuted_ ? micLevel_ : 0.0F;
    snapshot.sys_level = sysLevel_;
    snapshot.mic_path = recording_->handle.mic_path;
    snapshot.sys_path = recording_->handle.sys_path;
    snapshot.error_message = recording_->error;
    return snapshot;
  };
  const auto steps = [](const capture::TrackClock::Steps& taken) {
    std::vector<TrackStepFfi> out;
    for (const auto& step : taken) out.push_back({static_cast<uint8_t>(step.kind), step.frames});
    return out;
  };
  h.recording_clock_now = [] { return capture::TrackClock::now().count(); };
  h.recording_sys_track_begin = [this] {
    std::lock_guard lock(mutex_);
    systemClock_.begin();
  };
  h.recording_sys_track_arrived = [this, steps](int64_t frames, int64_t at) {
    std::lock_guard lock(mutex_);
    return steps(systemClock_.arrived(static_cast<uint64_t>(frames), capture::TrackClock::Instant(at)));
  };
  h.recording_sys_track_finish = [this, steps] {
    std::lock_guard lock(mutex_);
    return steps(systemClock_.finish());
  };
  h.recording_update_sys_level = [this](float level) {
    std::lock_guard lock(mutex_);
    sysLevel_ = std::clamp(level, 0.0F, 1.0F);
  };
  h.recording_set_mic_muted = [this](bool muted) {
    std::lock_guard lock(mutex_);
    micMuted_ = muted;
  };
  h.recording_finish = [this]() -> std::optional<RecordingHandleFfi> {
    std::lock_guard lock(mutex_);
    if (!recording_) {
      lastRecordingError_ = "no recording";
      return std::nullopt;
    }
    auto handle = recording_->handle;
    recording_.reset();
    sysLevel_ = 0.0F;
    if (auto* row = findMeeting(handle.id)) {
      row->status = "finalizing";
      row->ended_at = now();
    }
    lastRecordingError_.clear();
    return handle;
  };
  h.recording_mark_failed = [this](const std::string& message) {
    std::lock_guard lock(mutex_);
    sysLevel_ = 0.0F;
    if (!recording_) return;
    recording_->status = failed;
    recording_->error = message;
    if (auto* row = findMeeting(recording_->handle.id)) {
      row->status = "failed";
      row->error = message;
    }
  };
  h.recording_note_stop_reason = [this](const std::string& reason) {
    std::lock_guard lock(mutex_);
    if (!recording_) return;
    recording_->error = reason;
    if (auto* row = findMeeting(recording_->handle.id)) row->error = reason;
  };
  h.recording_fail_meeting = [this](const std::string& id, const std::string& message) {
    std::lock_guard lock(mutex_);
    if (auto* row = findMeeting(id)) {
      row->status = "failed";
      row->error = message;
    }
  };
}

std::optional<uint8_t> FakeCore::recordingStatus() const {
  std::lock_guard lock(mutex_);
  if (!recording_) return std::nullopt;
  return recording_->status;
}

void FakeCore::setMicLevel(float level) {
  std::lock_guard lock(mutex_);
  micLevel_ = level;
}

float FakeCore::sysLevel() const {
  std::lock_guard lock(mutex_);
  return sysLevel_;
}

void FakeCore::failNextStart(std::string reason) {
  std::lock_guard lock(mutex_);
  failNextStart_ = std::move(reason);
}

// ---- library ----

void FakeCore::installLibrary() {
  auto& h = handlers();
  h.library_list_meetings = [this](int64_t limit) {
    std::lock_guard lock(mutex_);
    std::vector<MeetingFfi> newestFirst = meetings_;
    std::stable_sort(newestFirst.begin(), newestFirst.end(),
                     [](const MeetingFfi& a, const MeetingFfi& b) { return a.started_at > b.started_at; });
    if (limit >= 0 && static_cast<std::size_t>(limit) < newestFirst.size()) newestFirst.resize(static_cast<std::size_t>(limit));
    return newestFirst;
  };
  h.library_get_meeting = [this](const std::string& id) -> std::optional<MeetingFfi> {
    std::lock_guard lock(mutex_);
    if (auto* row = findMeeting(id)) return *row;
    return std::nullopt;
  };
  h.library_failed_count = [this] {
    std::lock_guard lock(mutex_);
    return static_cast<int64_t>(
        std::count_if(meetings_.begin(), meetings_.end(), [](const MeetingFfi& row) { return row.status == "failed"; }));
  };
  h.library_delete_meeting = [this](const std::string& id) {
    std::lock_guard lock(mutex_);
    const auto removed = std::erase_if(meetings_, [&](const MeetingFfi& row) { return row.id == id; });
    return removed == 0 ? refused("meeting not found: " + id) : succeeded();
  };
  h.library_rename_meeting = [this](const std::string& id, const std::string& title) {
    std::lock_guard lock(mutex_);
    MeetingFfi* row = findMeeting(id);
    if (row == nullptr) return refused("rename meeting: meeting not found: " + id);
    row->title = title;
    return succeeded();
  };
  h.audio_dir_path = [this] { return audioDir_; };
}

void FakeCore::addMeeting(MeetingFfi meeting) {
  std::lock_guard lock(mutex_);
  meetings_.push_back(std::move(meeting));
}

void FakeCore::markWordInTranscripts(std::string word) {
  handlers().library_search_marks = [this, word](const std::string& meetingID, const std::string&) {
    std::vector<SegmentMarkFfi> marks;
    for (const SegmentFfi& segment : handlers().library_list_segments(meetingID)) {
      for (auto at = segment.text.find(word); at != std::string::npos; at = segment.text.find(word, at + word.size()))
        marks.push_back({segment.id, static_cast<int64_t>(at), static_cast<int64_t>(at + word.size())});
    }
    return marks;
  };
}

std::optional<MeetingFfi> FakeCore::meeting(std::string_view id) const {
  std::lock_guard lock(mutex_);
  for (const auto& row : meetings_) {
    if (row.id == id) return row;
  }
  return std::nullopt;
}

MeetingFfi* FakeCore::findMeeting(std::string_view id) {
  auto found = std::find_if(meetings_.begin(), meetings_.end(), [&](const MeetingFfi& row) { return row.id == id; });
  return found == meetings_.end() ? nullptr : &*found;
}

// ---- worker ----

void FakeCore::installWorker() {
  auto& h = handlers();
  h.transcribe_meeting = [this](const std::string& id) { return queueJob(id, false); };
  h.library_summarize = [this](const std::string& id) { return queueJob(id, true); };
  h.transcribe_queue_depth = [this] {
    std::lock_guard lock(mutex_);
    return static_cast<uint64_t>(queue_.size());
  };
  h.transcribe_current_meeting = [this] {
    std::lock_guard lock(mutex_);
    return currentMeeting_;
  };
  h.transcribe_stage = [this] {
    std::lock_guard lock(mutex_);
    return stage_;
  };
  h.transcribe_progress = [this] {
    std::lock_guard lock(mutex_);
    return progress_;
  };
  h.transcribe_last_error = [this] {
    std::lock_guard lock(mutex_);
    return lastJobError_;
  };
}

CoreResult FakeCore::queueJob(const std::string& meetingID, bool summaryOnly) {
  std::lock_guard lock(mutex_);
  if (meetingID.empty()) return refused("empty meeting id");
  const bool queued = std::any_of(queue_.begin(), queue_.end(), [&](const Job& job) { return job.meetingID == meetingID; });
  if (queued || (running_ && running_->meetingID == meetingID))
    return refused("this meeting is already being transcribed or summarized — wait for it to finish");
  queue_.push_back(Job{meetingID, summaryOnly});
  return succeeded();
}

void FakeCore::startNextJob() {
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return;
  }
  takeNextJob();
  beginTakenJob();
}

void FakeCore::takeNextJob() {
  std::lock_guard lock(mutex_);
  if (queue_.empty()) return;
  running_ = queue_.front();
  queue_.erase(queue_.begin());
}

void FakeCore::beginTakenJob() {
  std::lock_guard lock(mutex_);
  if (!running_) return;
  currentMeeting_ = running_->meetingID;
  stage_ = running_->summaryOnly ? stageSummary : stagePreparing;
  progress_ = 0.0F;
  lastJobError_.clear();
}

void FakeCore::setStage(uint8_t stage, float progress) {
  std::lock_guard lock(mutex_);
  stage_ = stage;
  progress_ = progress;
}

void FakeCore::finishJob() {
  std::lock_guard lock(mutex_);
  running_.reset();
  stage_ = stageDone;
  progress_ = 1.0F;
}

void FakeCore::failJob(std::string message) {
  std::lock_guard lock(mutex_);
  running_.reset();
  stage_ = stageFailed;
  lastJobError_ = std::move(message);
}

// ---- detection list ----

void FakeCore::installDetection() {
  auto& h = handlers();
  h.detection_list_apps = [this] { return detectionApps(); };
  h.detection_enabled_bundle_ids = [this] {
    auto apps = detectionApps();
    std::stable_sort(apps.begin(), apps.end(), [](const MeetingAppFfi& a, const MeetingAppFfi& b) { return a.name < b.name; });
    std::vector<std::string> ids;
    for (const auto& app : apps) {
      if (app.enabled) ids.push_back(app.bundle_id);
    }
    return ids;
  };
  h.detection_lookup_app = [this](const std::string& bundleID) -> std::optional<MeetingAppFfi> {
    for (const auto& app : detectionApps()) {
      if (app.bundle_id == bundleID) return app;
    }
    return std::nullopt;
  };
  h.detection_set_enabled = [this](const std::string& bundleID, bool on) {
    std::lock_guard lock(mutex_);
    for (auto& app : detectionApps_) {
      if (app.bundle_id == bundleID) app.enabled = on;
    }
    return succeeded();
  };
  h.detection_set_auto_record = [this](const std::string& bundleID, bool on) {
    std::lock_guard lock(mutex_);
    for (auto& app : detectionApps_) {
      if (app.bundle_id == bundleID) app.auto_record = on;
    }
    return succeeded();
  };
}

void FakeCore::setDetectionApps(std::vector<MeetingAppFfi> apps) {
  std::lock_guard lock(mutex_);
  detectionApps_ = std::move(apps);
}

std::vector<MeetingAppFfi> FakeCore::detectionApps() const {
  std::lock_guard lock(mutex_);
  return detectionApps_;
}

// ---- settings ----

void FakeCore::installSettings() {
  auto& h = handlers();
  h.settings_get = [this] {
    std::lock_guard lock(mutex_);
    return settings_;
  };
  h.settings_onboarding_complete = [this] {
    std::lock_guard lock(mutex_);
    return onboardingComplete_;
  };
  h.settings_set_onboarding_complete = [this](bool done) {
    setOnboardingComplete(done);
    return succeeded();
  };
  h.settings_record_window = [this] {
    std::lock_guard lock(mutex_);
    return recordWindow_;
  };
  h.settings_set_record_window = [this](bool on) {
    setRecordWindow(on);
    return succeeded();
  };
  h.settings_playback_cache_limit_bytes = [this] {
    std::lock_guard lock(mutex_);
    return playbackCacheLimit_;
  };
  h.settings_set_playback_cache_limit_bytes = [this](int64_t bytes) {
    std::lock_guard lock(mutex_);
    playbackCacheLimit_ = bytes;
    return succeeded();
  };
  h.settings_semantic_search_enabled = [this] {
    std::lock_guard lock(mutex_);
    return semanticSearch_;
  };
  h.settings_set_semantic_search_enabled = [this](bool on) {
    std::lock_guard lock(mutex_);
    semanticSearch_ = on;
    return succeeded();
  };
  // Codes out of range are clamped as the core clamps them.
  h.settings_set = [this](uint8_t summaryBackend, std::string anthropicModel, std::string openaiModel,
                          uint8_t whisperModel, uint8_t transcriptionBackend, std::string openaiTranscribeModel,
                          uint8_t diarizationBackend, uint8_t qwenModel, std::string localServerUrl,
                          std::string localServerModel, uint8_t diarizationModel, std::string summaryPrompt,
                          std::string speakerIdPrompt, std::string categoryPrompt) {
    std::lock_guard lock(mutex_);
    settings_ = SettingsFfi{static_cast<uint8_t>(summaryBackend >= 5 ? 0 : summaryBackend), std::move(anthropicModel),
                            std::move(openaiModel), static_cast<uint8_t>(whisperModel >= 4 ? 0 : whisperModel),
                            static_cast<uint8_t>(transcriptionBackend == 1 ? 1 : 0), std::move(openaiTranscribeModel),
                            static_cast<uint8_t>(diarizationBackend == 1 ? 1 : 0),
                            static_cast<uint8_t>(qwenModel >= 7 ? 1 : qwenModel), std::move(localServerUrl),
                            std::move(localServerModel), static_cast<uint8_t>(diarizationModel >= 5 ? 0 : diarizationModel),
                            std::move(summaryPrompt), std::move(speakerIdPrompt), std::move(categoryPrompt)};
    return succeeded();
  };
  h.settings_set_api_key = [this](const std::string& provider, const std::string& key) {
    std::lock_guard lock(mutex_);
    if (key.empty()) {
      apiKeys_.erase(provider);
    } else {
      apiKeys_[provider] = key;
    }
    return succeeded();
  };
}

SettingsFfi FakeCore::settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

std::string FakeCore::apiKey(const std::string& provider) const {
  std::lock_guard lock(mutex_);
  const auto found = apiKeys_.find(provider);
  return found == apiKeys_.end() ? std::string() : found->second;
}

void FakeCore::setSettings(SettingsFfi settings) {
  std::lock_guard lock(mutex_);
  settings_ = std::move(settings);
}

void FakeCore::setOnboardingComplete(bool done) {
  std::lock_guard lock(mutex_);
  onboardingComplete_ = done;
}

void FakeCore::setRecordWindow(bool on) {
  std::lock_guard lock(mutex_);
  recordWindow_ = on;
}

}  // namespace minutari::fake
