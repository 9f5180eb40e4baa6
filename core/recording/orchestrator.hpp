#pragma once

#include "core/capture/track_clock.hpp"
#include "core/error.hpp"
#include "core/recording/microphone.hpp"
#include "core/recording/recorded_until.hpp"
#include "core/recording/status.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

// The one active recording: its meeting row from "preparing" to "finalizing", the microphone started and
// stopped at the right moments, and the snapshot the application polls every 50 ms, each poll of a live
// recording keeping beside its tracks how far it has got, for a recovery after a kill. The system-audio track
// is captured by the application into the path handed out here, timed by the clock kept here: the
// microphone's track starts at the same time zero.
namespace minutari::recording {

struct Recording {
  std::string id;
  std::filesystem::path mic_path;
  std::filesystem::path sys_path;
  std::optional<std::string> error;
  std::chrono::system_clock::time_point started_at;
  // The same moment on the tracks' clock, from which the elapsed time is told: through a suspend too.
  capture::TrackClock::Instant began{};
  Status status = Status::preparing;
};

struct RecordingHandle {
  std::string id;
  std::filesystem::path mic_path;
  std::filesystem::path sys_path;

  bool operator==(const RecordingHandle&) const = default;
};

struct RecordingSnapshot {
  std::string id;
  std::filesystem::path mic_path;
  std::filesystem::path sys_path;
  std::string error_message;  // empty when the recording has no error
  uint64_t duration_secs = 0;
  float mic_level = 0.0F;  // 0 unless the microphone runs (recording or stopping)
  float sys_level = 0.0F;
  Status status = Status::idle;
  // Set when the microphone went away during this recording.
  std::optional<MicrophoneLoss> mic_loss;
};

class Orchestrator {
 public:
  // The system track's rate, whatever the output device's own.
  static constexpr uint32_t system_sample_rate = 48'000;

  explicit Orchestrator(Microphone& microphone) : microphone_(microphone) {}
  Orchestrator(const Orchestrator&) = delete;
  Orchestrator& operator=(const Orchestrator&) = delete;

  // A new recording in preparing, with its row; refused while another is under way.
  Result<RecordingHandle> start();
  // The system side delivered its first buffer: the microphone starts and the recording is live.
  Result<void> mark_sys_started();
  // None when there is no recording.
  std::optional<RecordingSnapshot> snapshot() const;
  // Stops the microphone and hands the recording over for conversion; the orchestrator holds none after.
  Result<RecordingHandle> finish();
  // The recording (if any) fails with `message`; it stays visible until the next start.
  void mark_failed(const std::string& message);
  // Why the recording under way ends before the user stopped it; kept on its row once it is saved.
  void note_stop_reason(const std::string& reason);

  // The system track's clock (see TrackClock): a new track, each arrival of it, its end.
  void begin_system_track();
  capture::TrackClock::Steps system_arrived(uint64_t frames, capture::TrackClock::Instant at);
  capture::TrackClock::Steps finish_system_track();

  // The system side's level, already clamped to 0..1; lock-free.
  void store_sys_level(float level);
  float sys_level() const;

 private:
  Microphone& microphone_;
  mutable std::mutex mutex_;
  std::optional<Recording> recording_;
  mutable RecordedUntil recorded_until_;
  std::atomic<uint32_t> sys_level_bits_{0};
  // Apart from the recording's: the system track's buffers come every 20 ms on a thread of their own.
  mutable std::mutex system_mutex_;
  capture::TrackClock system_clock_{system_sample_rate, "system"};
  // The time zero of the recording's system track, which the microphone's track shares: the moment the
  // recording started, once its system track has begun on the clock.
  std::optional<capture::TrackClock::Instant> system_origin_;
};

// The process's orchestrator over the process's microphone recorder, created on first use, never destroyed.
Orchestrator& ORCHESTRATOR();

}  // namespace minutari::recording
