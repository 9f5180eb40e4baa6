#include "core/interface/removal.hpp"

#include "core/audio/playback_cache.hpp"
#include "core/interface/with_db.hpp"
#include "core/paths.hpp"

#include <filesystem>

namespace minutari::interface {

namespace {

namespace fs = std::filesystem;

void remove_quietly(const fs::path& file) {
  std::error_code ignored;
  fs::remove(file, ignored);
}

// The track's playback copy and waveform peaks in the cache folder.
void remove_cache_for(const fs::path& track) {
  for (std::string_view extension : {".wav", ".peaks"}) {
    if (auto cached = audio::cache_file_for(track, extension)) remove_quietly(*cached);
  }
}

void remove_files_of(const db::MeetingRow& meeting) {
  const fs::path mic(meeting.mic_path);
  const fs::path sys(meeting.sys_path);
  const fs::path clean = paths::clean_mic_path(mic);
  for (const auto& track : {mic, sys, clean}) {
    remove_quietly(track);
    remove_cache_for(track);
  }
  if (meeting.window_path && !meeting.window_path->empty()) remove_quietly(*meeting.window_path);
}

}  // namespace

CoreResult library_delete_meeting(std::string_view meeting_id) {
  return change([&](db::Db& db) -> Status {
    auto deleted = db.delete_meeting(meeting_id);
    if (!deleted) return std::unexpected(std::move(deleted.error()));
    if (*deleted) remove_files_of(**deleted);
    return {};
  });
}

CoreResult library_delete_failed_meetings() {
  return on_database(
      [](db::Db& db) -> Result<std::size_t> {
        auto deleted = db.delete_failed_meetings();
        if (!deleted) return std::unexpected(std::move(deleted.error()));
        for (const auto& meeting : *deleted) remove_files_of(meeting);
        return deleted->size();
      },
      [](std::size_t count) { return decimal(count); });
}

}  // namespace minutari::interface
