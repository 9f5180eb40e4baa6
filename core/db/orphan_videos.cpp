#include "core/db/db.hpp"
#include "core/log.hpp"

#include <cstdint>
#include <set>

namespace minutari::db {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view window_video_suffix = ".window.mp4";

// "<id>.window.mp4" as recorded or imported, "<base>.window.mp4" once renamed: only these are ours to delete.
bool is_window_video_name(std::string_view name) {
  return name.size() > window_video_suffix.size() && name.ends_with(window_video_suffix);
}

}  // namespace

void reclaim_orphan_videos(Db& db, const fs::path& audio_folder) {
  auto window_paths = db.all_window_paths();
  if (!window_paths) {
    MINUTARI_LOG_WARN("orphan video reclaim skipped: {}", window_paths.error().text());
    return;
  }
  // Only names are compared: a video stays while any meeting's window path ends in its name.
  std::set<std::string> kept;
  for (const auto& window_path : *window_paths) {
    const auto name = fs::path(window_path).filename().string();
    if (!name.empty()) kept.insert(name);
  }

  std::error_code ec;
  fs::directory_iterator entries(audio_folder, ec);
  if (ec) return;
  uint64_t removed = 0;
  uint64_t bytes_freed = 0;
  for (; entries != fs::directory_iterator(); entries.increment(ec)) {
    if (ec) return;
    const auto name = entries->path().filename().string();
    if (!is_window_video_name(name) || kept.contains(name)) continue;
    const auto status = entries->symlink_status(ec);
    if (ec || !fs::is_regular_file(status)) continue;
    const auto size = entries->file_size(ec);
    if (ec) continue;
    if (fs::remove(entries->path(), ec) && !ec) {
      ++removed;
      bytes_freed += size;
    }
  }
  if (removed > 0) MINUTARI_LOG_INFO("reclaimed {} orphan video file(s), {} bytes freed", removed, bytes_freed);
}

}  // namespace minutari::db
