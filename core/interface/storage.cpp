#include "core/interface/storage.hpp"

#include "core/audio/playback_cache.hpp"
#include "core/db/db.hpp"
#include "core/paths.hpp"

#include <array>
#include <filesystem>
#include <string>

namespace minutari::interface {

namespace {

namespace fs = std::filesystem;

// A file's length, links followed; 0 when it is missing or cannot be examined.
int64_t size_of(const fs::path& file) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  return error ? 0 : static_cast<int64_t>(size);
}

int64_t size_of_text_path(std::string_view file) { return file.empty() ? 0 : size_of(fs::path(std::string(file))); }

bool is_video_name(const fs::path& name) {
  const std::string extension = name.extension().string();
  if (extension.size() != 4) return false;
  std::string lower;
  for (char c : extension.substr(1)) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return lower == "mp4" || lower == "mov" || lower == "m4v";
}

int64_t cache_size_of(std::string_view track) {
  if (track.empty()) return 0;
  int64_t total = 0;
  for (std::string_view extension : {".wav", ".peaks"}) {
    if (auto file = audio::cache_file_for(fs::path(std::string(track)), extension)) total += size_of(*file);
  }
  return total;
}

}  // namespace

DiskUsageStats library_disk_usage() {
  DiskUsageStats stats;
  if (auto* db = db::try_db()) stats.call_count = db->count_meetings().value_or(0);

  if (auto folder = paths::audio_dir()) {
    std::error_code error;
    for (fs::directory_iterator entry(*folder, error), end; !error && entry != end; entry.increment(error)) {
      std::error_code status_error;
      if (!entry->is_regular_file(status_error) || entry->is_symlink(status_error) || status_error) continue;
      const int64_t size = size_of(entry->path());
      (is_video_name(entry->path().filename()) ? stats.video_bytes : stats.audio_bytes) += size;
    }
  }

  if (auto database = paths::db_path()) {
    for (std::string_view extension : {".sqlite", ".sqlite-wal", ".sqlite-shm"}) {
      auto file = *database;
      stats.db_bytes += size_of(file.replace_extension(extension));
    }
  }
  return stats;
}

int64_t meeting_audio_bytes(std::string_view mic_path, std::string_view sys_path) {
  int64_t total = size_of_text_path(mic_path) + size_of_text_path(sys_path);
  if (!mic_path.empty()) total += size_of(paths::clean_mic_path(fs::path(std::string(mic_path))));
  return total;
}

int64_t meeting_video_bytes(std::string_view window_path) { return size_of_text_path(window_path); }

int64_t meeting_cache_bytes(std::string_view mic_path, std::string_view sys_path) {
  int64_t total = cache_size_of(mic_path) + cache_size_of(sys_path);
  // The player plays the echo-cancelled microphone where there is one, so its copies are what exists.
  if (!mic_path.empty()) total += cache_size_of(paths::path_text(paths::clean_mic_path(fs::path(std::string(mic_path)))));
  return total;
}

}  // namespace minutari::interface
