#pragma once

#include "core/file_stamp.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

// Track lengths (opus_track_frames) kept between reads: a list of every meeting asks for every track's
// length on every read, and looking at thousands of files each time costs more than the rest of the read.
// An answer is trusted without touching the disk for `trust` after the file was last looked at; after that
// one status call tells whether the file is still the same (size and modification time), and only a file
// that changed is measured again. Tracks are written once and put in place whole, so an answer lags a
// change by at most `trust`. At most `capacity` answers are kept; a full cache starts again empty.
namespace minutari::audio {

class TrackLengthCache {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  TrackLengthCache(std::size_t capacity, std::chrono::steady_clock::duration trust,
                   Clock clock = std::chrono::steady_clock::now);

  // The track's length in 48 kHz frames; none where it cannot be measured or nothing is there.
  std::optional<uint64_t> frames(std::string_view track);
  // The same for the microphone as it plays: its echo-cancelled track where one is there
  // (paths::playback_mic_track), else `mic_track` itself.
  std::optional<uint64_t> played_mic_frames(std::string_view mic_track);

  // A track's length as it is on disk now, whatever the trust period, with the stamp of the file measured
  // (taken before it was measured); only a file whose stamp changed is read again.
  struct Look {
    std::optional<FileStamp> stamp;  // none when nothing is there
    std::optional<uint64_t> frames;
  };
  Look look_now(std::string_view track);
  Look look_now_at_played_mic(std::string_view mic_track);

  // The stamp of the file that plays for the microphone (played_mic_frames), without measuring it.
  static std::optional<FileStamp> played_mic_stamp(std::string_view mic_track);

 private:
  struct Entry {
    // Whether the echo-cancelled track is the one that plays.
    bool clean = false;
    // None when nothing is there.
    std::optional<FileStamp> stamp;
    std::optional<uint64_t> frames;
    std::chrono::steady_clock::time_point looked_at;
  };

  // The file that plays for `stored` and its stamp, nothing measured.
  static Entry played(const std::filesystem::path& stored, bool microphone);
  Entry look_up(std::string_view track, bool microphone, bool trusting);

  const std::size_t capacity_;
  const std::chrono::steady_clock::duration trust_;
  const Clock clock_;
  std::mutex mutex_;
  // Keyed by the stored path's hash, never building a path on a trusted answer: an entry stays small, and
  // every reader checks the lengths it gives against the meeting's own times.
  std::unordered_map<std::size_t, Entry> entries_;
};

// The process's cache: lives for the whole process, readers on other threads may ask while it ends.
TrackLengthCache& track_lengths();

}  // namespace minutari::audio
