#pragma once

#include "core/audio/wav_format.hpp"
#include "core/capture/pulse.hpp"
#include "core/capture/track_clock.hpp"
#include "core/error.hpp"

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// The microphone recorder: captures the user's input device into a 16-bit WAV while a meeting records,
// with a live level for the meter and silence in place of the signal while the meeting application's own
// microphone is muted. When the input goes away (unplugged, or the server restarted), the recording
// follows the server's default input as soon as there is one, with silence for the time in between. The
// track is timed by its clock (see TrackClock) as it records: audio that never came while the application or
// the server was stalled becomes silence in place as soon as the delivery after the stall has settled.
namespace minutari::capture {

class MicRecorder {
 public:
  MicRecorder();
  // Completes a running capture: its follower thread must not outlive the recorder.
  ~MicRecorder();
  MicRecorder(const MicRecorder&) = delete;
  MicRecorder& operator=(const MicRecorder&) = delete;

  // Starts a capture of the selected input (else the server's default input) into a new WAV at `path`. With
  // `origin` (the time zero it shares with the system track), the track starts there, with silence until the
  // time its first buffer was captured.
  Status start(const std::filesystem::path& path, std::optional<TrackClock::Instant> origin = std::nullopt);
  // Ends the capture and completes the WAV; returns its path, or none when nothing was recording.
  Result<std::optional<std::filesystem::path>> stop();

  // A stretch of the track that holds silence for audio that never came, in time from its start.
  struct Filled {
    std::chrono::milliseconds from{};
    std::chrono::milliseconds length{};
    bool operator==(const Filled&) const = default;
  };
  // The stretches the capture under way, or else the last one, got so far.
  std::vector<Filled> filled() const;

  // Remembers the user's choice of input (none: the default) and moves a running capture onto it.
  Status set_selected(std::optional<std::string> name);
  // The user's choice of input; none for the default.
  std::optional<std::string> selected() const;
  // Moves a running capture onto the named input; the same WAV goes on.
  Status retarget(const std::string& name);

  // Names of the inputs (monitors of output devices are not microphones); empty when the server cannot be
  // reached.
  std::vector<std::string> list_inputs() const;
  std::optional<Source> find_input(std::string_view name) const;
  std::optional<std::filesystem::path> current_path() const;

  // Whether a stream exists.
  bool capturing() const;
  struct Loss {
    // The input recorded since the one the recording began with went away; empty while there is none.
    std::string replacement;
    bool operator==(const Loss&) const = default;
  };
  // None unless the input was lost during this capture.
  std::optional<Loss> loss() const;
  // 0.0 to 1.0; lock-free, kept current by the audio thread.
  float level() const;
  // Lock-free; while set, the WAV gets silence at the input's pace.
  void set_muted(bool muted);
  bool muted() const;

  // What the recorder shares with the callbacks of every stream it builds: the WAV writer's slot behind its
  // own mutex, the level and the mute flag.
  struct Shared;

 private:
  struct Device;
  Result<Device> resolve_device() const;
  // The loop of the thread that replaces a lost input while a capture runs.
  void follow_default_input();
  // One attempt; false while there is no default input or it cannot be recorded.
  bool switch_to_default_input();
  void stop_following();

  mutable std::mutex selection_mutex_;
  std::optional<std::string> selected_;

  // Capture state. Lock order: this, then the selection's, then the writer slot's.
  mutable std::mutex capture_mutex_;
  std::unique_ptr<RecordStream> stream_;
  std::optional<std::filesystem::path> path_;
  std::optional<audio::WavFormat> format_;
  std::optional<StreamSpec> spec_;
  std::thread follower_;

  std::shared_ptr<Shared> shared_;
};

// The process's one recorder, created on first use and never destroyed.
MicRecorder& recorder();

}  // namespace minutari::capture
