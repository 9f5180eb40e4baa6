#include "core/audio/track_length_cache.hpp"

#include "core/audio/track_length.hpp"
#include "core/paths.hpp"

#include <sys/stat.h>

#include <string>

namespace minutari::audio {

namespace {

namespace fs = std::filesystem;

// Two answers a meeting (microphone as played, system audio) for 130,000 meetings, in about 23 MB at 88
// bytes an entry; a smaller library holds only its own.
constexpr std::size_t process_capacity = 262'144;
// How long a list may show a length from before a track was replaced.
constexpr std::chrono::seconds process_trust{10};
// Tells a microphone's answer from a plain one of the same path.
constexpr std::size_t microphone_key = 0x9e3779b97f4a7c15;

}  // namespace

TrackLengthCache::TrackLengthCache(std::size_t capacity, std::chrono::steady_clock::duration trust, Clock clock)
    : capacity_(capacity), trust_(trust), clock_(std::move(clock)) {}

std::optional<uint64_t> TrackLengthCache::frames(std::string_view track) { return look_up(track, false); }

std::optional<uint64_t> TrackLengthCache::played_mic_frames(std::string_view mic_track) {
  return look_up(mic_track, true);
}

std::optional<TrackLengthCache::Stamp> TrackLengthCache::stamp_of(const fs::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return Stamp{static_cast<uint64_t>(status.st_size),
               int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec};
}

std::optional<uint64_t> TrackLengthCache::look_up(std::string_view track, bool microphone) {
  const std::size_t key = std::hash<std::string_view>{}(track) ^ (microphone ? microphone_key : 0);
  std::optional<Entry> known;
  {
    std::lock_guard lock(mutex_);
    if (const auto found = entries_.find(key); found != entries_.end()) {
      if (clock_() - found->second.looked_at < trust_) return found->second.frames;
      known = found->second;
    }
  }
  const fs::path stored{std::string(track)};
  const fs::path clean = microphone ? paths::clean_mic_path(stored) : fs::path();
  Entry entry{.looked_at = clock_()};
  if (microphone) {
    entry.stamp = stamp_of(clean);
    entry.clean = entry.stamp.has_value();
  }
  if (!entry.clean) entry.stamp = stamp_of(stored);
  if (known && known->clean == entry.clean && known->stamp == entry.stamp) {
    entry.frames = known->frames;
  } else if (entry.stamp) {
    entry.frames = opus_track_frames(entry.clean ? clean : stored);
  }
  std::lock_guard lock(mutex_);
  if (entries_.size() >= capacity_ && !entries_.contains(key)) entries_.clear();
  entries_.insert_or_assign(key, entry);
  return entry.frames;
}

TrackLengthCache& track_lengths() {
  static auto* const cache = new TrackLengthCache(process_capacity, process_trust);
  return *cache;
}

}  // namespace minutari::audio
