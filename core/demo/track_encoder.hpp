#pragma once

#include "core/demo/seed.hpp"
#include "core/error.hpp"

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <future>
#include <span>
#include <thread>
#include <vector>

namespace minutari::demo {

// "<key>.mic.opus" and "<key>.sys.opus" in `audio_folder`.
std::filesystem::path mic_track_path(const std::filesystem::path& audio_folder, std::string_view key);
std::filesystem::path sys_track_path(const std::filesystem::path& audio_folder, std::string_view key);

// Synthesises and writes the records' tracks (microphone first, then the other side) on background threads,
// taking the records in order, while the caller stores their rows. Encoding is most of the seeding's time; the
// files do not depend on how many threads wrote them.
class TrackEncoder {
 public:
  // One thread per processor this process may run on, at most one per record.
  TrackEncoder(std::span<const SeedRecord> records, std::filesystem::path audio_folder);
  // Stops taking records and waits for those already taken.
  ~TrackEncoder();
  TrackEncoder(const TrackEncoder&) = delete;
  TrackEncoder& operator=(const TrackEncoder&) = delete;

  // Blocks until the tracks of record `index` are written; the first error of the two writes. Once per index.
  Status wait_for(std::size_t index);

 private:
  void work();

  std::span<const SeedRecord> records_;
  std::filesystem::path audio_folder_;
  std::vector<std::promise<Status>> done_;
  std::vector<std::future<Status>> results_;  // taken before any worker starts
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stopping_{false};
  std::vector<std::jthread> workers_;
};

}  // namespace minutari::demo
