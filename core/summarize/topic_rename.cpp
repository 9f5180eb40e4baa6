#include "core/summarize/topic_rename.hpp"

#include "core/db/db.hpp"
#include "core/log.hpp"
#include "core/paths.hpp"
#include "core/recording/finalize.hpp"

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace minutari::summarize {
namespace {

constexpr std::string_view log_target = "minutari_core::summarize";

namespace fs = std::filesystem;

// The renames made so far, undone newest first when a later step fails.
class Moves {
 public:
  std::error_code move(const fs::path& from, const fs::path& to) {
    std::error_code failure;
    fs::rename(from, to, failure);
    if (!failure) done_.emplace_back(from, to);
    return failure;
  }

  void undo() {
    for (auto move = done_.rbegin(); move != done_.rend(); ++move) {
      std::error_code failure;
      fs::rename(move->second, move->first, failure);
      if (failure) {
        MINUTARI_LOG_WARN("could not move {} back to {}: {}", paths::shown_path(move->second), paths::shown_path(move->first),
                          failure.message());
      }
    }
    done_.clear();
  }

 private:
  std::vector<std::pair<fs::path, fs::path>> done_;
};

}  // namespace

Status rename_recording_with_topic(std::string_view meeting_id, std::string_view topic) {
  db::Db* database = db::try_db();
  if (database == nullptr) return fail("db unavailable");
  auto read = database->get_meeting(meeting_id);
  if (!read) return std::unexpected(std::move(read.error()));
  if (!*read) return fail("meeting not found");
  const db::MeetingRow& meeting = **read;

  const fs::path old_mic{meeting.mic_path};
  const fs::path old_sys{meeting.sys_path};
  const fs::path folder = old_mic.parent_path();
  if (folder.empty()) return fail("recording has no parent dir");

  const auto base = paths::unique_opus_basename(
      folder, paths::recording_basename(meeting.started_at, recording::track_label(meeting), topic));
  const fs::path new_mic = folder / (base + ".mic.opus");
  const fs::path new_sys = folder / (base + ".sys.opus");
  if (new_mic == old_mic) return {};

  Moves moves;
  if (const auto failure = moves.move(old_mic, new_mic)) {
    return std::unexpected(
        Error(failure.message()).context("rename mic " + paths::shown_path(old_mic) + " -> " + paths::shown_path(new_mic)));
  }
  if (const auto failure = moves.move(old_sys, new_sys)) {
    moves.undo();
    return fail("rename sys failed, reverted mic: " + failure.message());
  }
  if (const auto old_clean = paths::clean_mic_path(old_mic); paths::exists_following_links(old_clean)) {
    moves.move(old_clean, paths::clean_mic_path(new_mic));
  }
  std::optional<fs::path> new_window;
  if (meeting.window_path && paths::exists_following_links(*meeting.window_path)) {
    const fs::path moved_window = folder / (base + ".window.mp4");
    if (!moves.move(*meeting.window_path, moved_window)) new_window = moved_window;
  }

  // The row must name the files where they are: the start-up sweep deletes every video no row names.
  const auto stored = database->all_or_nothing([&]() -> Status {
    if (auto paths_stored =
            database->update_meeting_paths(meeting_id, paths::path_text(new_mic), paths::path_text(new_sys), meeting.status);
        !paths_stored) {
      return paths_stored;
    }
    if (new_window) return database->set_meeting_window_path(meeting_id, paths::path_text(*new_window));
    return {};
  });
  if (!stored) {
    moves.undo();
    return stored;
  }
  MINUTARI_LOG_INFO("renamed recording for meeting={} -> {}", meeting_id, base);
  return {};
}

}  // namespace minutari::summarize
