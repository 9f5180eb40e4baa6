#pragma once

#include "core/audio/output_file.hpp"

#include <chrono>
#include <filesystem>
#include <optional>

// How far a live recording has got, kept beside its tracks while the application polls it: after a kill, the
// audio a track's clock still held and the silence it had yet to place for a stall or an outage never reached
// the track, and this tells the recovery how much of each track is missing at its end.
namespace minutari::recording {

// "<id>.until" beside the microphone's live track "<id>.mic.wav".
std::filesystem::path recorded_until_path(const std::filesystem::path& mic_path);

class RecordedUntil {
 public:
  // The recording whose live microphone track is `mic_path` has got `seconds` far. Written a few times a
  // second, in place and at one width, so that a kill at any moment leaves a whole figure.
  void mark(const std::filesystem::path& mic_path, double seconds);
  // The recording ended without a kill: its figure goes.
  void end();

 private:
  std::filesystem::path path_;
  std::optional<audio::OutputFile> file_;
  std::chrono::steady_clock::time_point written_at_{};
};

// How far the recording whose live microphone track is `mic_path` had got when its process ended, when its
// file tells a figure a recording can have got to.
std::optional<double> read_recorded_until(const std::filesystem::path& mic_path);

}  // namespace minutari::recording
