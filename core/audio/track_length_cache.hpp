#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>

// Track lengths (opus_track_frames) kept between reads: a list of every meeting asks for every track's
// length on every read, and looking at thousands of files each time costs more than the rest of the read.
// An answer is trusted without touching the file for `trust` after the file was last looked at; after that
// one status call tells whether the file is still the same (size and modification time), and only a file
// that changed is measured again. Tracks are written once and put in place whole, so an answer lags a
// change by at most `trust`. At most `capacity` files are kept; a full cache starts again empty.
namespace minutari::audio {

class TrackLengthCache {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  struct Track {
    bool exists = false;
    // Known for a track whose framing can be read (opus_track_frames).
    std::optional<uint64_t> frames;
  };

  TrackLengthCache(std::size_t capacity, std::chrono::steady_clock::duration trust,
                   Clock clock = std::chrono::steady_clock::now);

  Track track(const std::filesystem::path& file);

 private:
  // What a status call tells of a file; none when nothing is there (links followed).
  struct Stamp {
    uint64_t size;
    int64_t modified_ns;
    bool operator==(const Stamp&) const = default;
  };
  struct Entry {
    std::optional<Stamp> stamp;
    std::optional<uint64_t> frames;
    std::chrono::steady_clock::time_point looked_at;
  };

  static std::optional<Stamp> stamp_of(const std::filesystem::path& file);

  const std::size_t capacity_;
  const std::chrono::steady_clock::duration trust_;
  const Clock clock_;
  std::mutex mutex_;
  // Keyed by the path's hash: an entry stays small, and the lengths it gives are checked against the
  // meeting's own times by every reader.
  std::unordered_map<std::size_t, Entry> entries_;
};

// The process's cache: lives for the whole process, readers on other threads may ask while it ends.
TrackLengthCache& track_lengths();

}  // namespace minutari::audio
