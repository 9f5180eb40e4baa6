#include "core/audio/track_length_cache.hpp"

#include "core/audio/track_length.hpp"
#include "core/paths.hpp"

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

std::optional<uint64_t> TrackLengthCache::frames(std::string_view track) { return look_up(track, false, true).frames; }

std::optional<uint64_t> TrackLengthCache::played_mic_frames(std::string_view mic_track) {
  return look_up(mic_track, true, true).frames;
}

TrackLengthCache::Look TrackLengthCache::look_now(std::string_view track) {
  const Entry entry = look_up(track, false, false);
  return {entry.stamp, entry.frames};
}

TrackLengthCache::Look TrackLengthCache::look_now_at_played_mic(std::string_view mic_track) {
  const Entry entry = look_up(mic_track, true, false);
  return {entry.stamp, entry.frames};
}

std::optional<FileStamp> TrackLengthCache::played_mic_stamp(std::string_view mic_track) {
  return played(fs::path(std::string(mic_track)), true).stamp;
}

TrackLengthCache::Entry TrackLengthCache::played(const fs::path& stored, bool microphone) {
  Entry entry;
  if (microphone) {
    entry.stamp = file_stamp(paths::clean_mic_path(stored));
    entry.clean = entry.stamp.has_value();
  }
  if (!entry.clean) entry.stamp = file_stamp(stored);
  return entry;
}

TrackLengthCache::Entry TrackLengthCache::look_up(std::string_view track, bool microphone, bool trusting) {
  const std::size_t key = std::hash<std::string_view>{}(track) ^ (microphone ? microphone_key : 0);
  std::optional<Entry> known;
  {
    std::lock_guard lock(mutex_);
    if (const auto found = entries_.find(key); found != entries_.end()) {
      if (trusting && clock_() - found->second.looked_at < trust_) return found->second;
      known = found->second;
    }
  }
  const fs::path stored{std::string(track)};
  Entry entry = played(stored, microphone);
  entry.looked_at = clock_();
  if (known && known->clean == entry.clean && known->stamp == entry.stamp) {
    entry.frames = known->frames;
  } else if (entry.stamp) {
    entry.frames = opus_track_frames(entry.clean ? paths::clean_mic_path(stored) : stored);
  }
  std::lock_guard lock(mutex_);
  if (entries_.size() >= capacity_ && !entries_.contains(key)) entries_.clear();
  entries_.insert_or_assign(key, entry);
  return entry;
}

TrackLengthCache& track_lengths() {
  static auto* const cache = new TrackLengthCache(process_capacity, process_trust);
  return *cache;
}

}  // namespace minutari::audio
