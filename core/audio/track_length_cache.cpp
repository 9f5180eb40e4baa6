#include "core/audio/track_length_cache.hpp"

#include "core/audio/track_length.hpp"

#include <sys/stat.h>

#include <string_view>

namespace minutari::audio {

namespace {

// Three files a meeting (microphone, echo-cancelled microphone, system audio) for 87,000 meetings, in about
// 23 MB at 88 bytes an entry; a smaller library holds only its own.
constexpr std::size_t process_capacity = 262'144;
// How long a list may show a length from before a track was replaced.
constexpr std::chrono::seconds process_trust{10};

}  // namespace

TrackLengthCache::TrackLengthCache(std::size_t capacity, std::chrono::steady_clock::duration trust, Clock clock)
    : capacity_(capacity), trust_(trust), clock_(std::move(clock)) {}

std::optional<TrackLengthCache::Stamp> TrackLengthCache::stamp_of(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return Stamp{static_cast<uint64_t>(status.st_size),
               int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec};
}

TrackLengthCache::Track TrackLengthCache::track(const std::filesystem::path& file) {
  const std::size_t key = std::hash<std::string_view>{}(file.native());
  std::optional<Entry> known;
  {
    std::lock_guard lock(mutex_);
    if (const auto found = entries_.find(key); found != entries_.end()) {
      if (clock_() - found->second.looked_at < trust_) return {found->second.stamp.has_value(), found->second.frames};
      known = found->second;
    }
  }
  Entry entry{.stamp = stamp_of(file), .frames = std::nullopt, .looked_at = clock_()};
  if (known && known->stamp == entry.stamp) {
    entry.frames = known->frames;
  } else if (entry.stamp) {
    entry.frames = opus_track_frames(file);
  }
  std::lock_guard lock(mutex_);
  if (entries_.size() >= capacity_ && !entries_.contains(key)) entries_.clear();
  entries_.insert_or_assign(key, entry);
  return {entry.stamp.has_value(), entry.frames};
}

TrackLengthCache& track_lengths() {
  static auto* const cache = new TrackLengthCache(process_capacity, process_trust);
  return *cache;
}

}  // namespace minutari::audio
