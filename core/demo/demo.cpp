#include "core/demo/demo.hpp"

#include "core/db/db.hpp"
#include "core/demo/seed.hpp"
#include "core/demo/timeline.hpp"
#include "core/demo/track_encoder.hpp"
#include "core/file_io.hpp"
#include "core/paths.hpp"
#include "core/paths_override.hpp"

#include <ctime>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace minutari::demo {
namespace {

namespace fs = std::filesystem;

using FolderIds = std::map<std::string_view, int64_t>;

// Beside the database: the demo library was seeded whole, and is the user's to change from then on.
fs::path seeded_mark(const fs::path& database) { return database.parent_path() / "seeded"; }

bool is_complete(db::Db& db, const fs::path& audio_folder) {
  const auto count = db.count_meetings();
  const auto records = seed_records();
  if (!count || *count != static_cast<int64_t>(records.size())) return false;
  for (const auto& record : records) {
    if (!paths::exists_following_links(mic_track_path(audio_folder, record.key)) ||
        !paths::exists_following_links(sys_track_path(audio_folder, record.key))) {
      return false;
    }
  }
  return true;
}

// The core never makes demo videos; it links those someone placed in the video folder.
Status link_window_video(db::Db& db, const fs::path& video_folder, std::string_view key) {
  const fs::path video = video_folder / (std::string(key) + ".window.mp4");
  if (!paths::exists_following_links(video)) return {};
  return db.set_meeting_window_path(key, paths::path_text(video));
}

Result<FolderIds> create_folders(db::Db& db) {
  FolderIds ids;
  for (const auto name : demo_folder_names) {
    auto id = db.create_folder(name, std::nullopt);
    if (!id) return std::unexpected(std::move(id.error()));
    ids.emplace(name, *id);
  }
  return ids;
}

// Every row of one demo meeting; its tracks are written elsewhere.
Status seed_rows(db::Db& db, const SeedRecord& record, const FolderIds& folders, const fs::path& audio_folder) {
  const Timeline timeline = lay_out_transcript(record.segments);
  const int64_t started_at = local_start_time(std::time(nullptr), record.days_ago, record.hour, record.minute);
  const int64_t ended_at = started_at + (timeline.length_ms + 999) / 1000;
  const std::string_view key = record.key;
  const std::string mic = paths::path_text(mic_track_path(audio_folder, key));
  const std::string sys = paths::path_text(sys_track_path(audio_folder, key));

  if (auto inserted = db.insert_meeting(key, started_at, mic, sys, "done"); !inserted) return inserted;
  if (auto ended = db.update_meeting_end(key, ended_at, "done"); !ended) return ended;
  if (auto app = db.set_meeting_app(key, record.app.bundle_id, record.app.name, record.window_title); !app) return app;
  if (auto renamed = db.rename_meeting(key, record.title); !renamed) return renamed;
  for (std::size_t i = 0; i < record.segments.size(); ++i) {
    const auto& [speaker, text] = record.segments[i];
    const auto& [start_ms, end_ms] = timeline.segments[i];
    if (auto segment = db.insert_segment(key, start_ms, end_ms, speaker, text); !segment)
      return std::unexpected(std::move(segment.error()));
  }
  if (auto summary = db.set_meeting_summary(key, record.summary, record.summary_source); !summary) return summary;
  for (const auto& point : record.action_points) {
    auto id = db.insert_action_point(key, point.text, point.assignee);
    if (!id) return std::unexpected(std::move(id.error()));
    if (point.done) {
      if (auto marked = db.mark_action_point_done(*id, true); !marked) return marked;
    }
  }
  if (const auto folder = folders.find(record.folder); folder != folders.end()) {
    if (auto moved = db.move_meeting_to_folder(key, folder->second); !moved) return moved;
  }
  for (const auto tag_name : record.tags) {
    auto tag = db.upsert_tag(tag_name);
    if (!tag) return std::unexpected(std::move(tag.error()));
    if (auto linked = db.add_tag_to_meeting(key, *tag); !linked) return linked;
  }
  if (!record.speaker_suggestions.empty()) {
    std::vector<db::NewSpeakerSuggestion> suggestions;
    for (const auto& s : record.speaker_suggestions) {
      suggestions.push_back({std::string(s.old_label), std::string(s.suggested_name), s.confidence,
                             std::string(s.evidence)});
    }
    if (auto replaced = db.replace_speaker_suggestions(key, suggestions); !replaced) return replaced;
  }
  return {};
}

Status rebuild(db::Db& db, const fs::path& audio_folder, const fs::path& video_folder) {
  if (auto cleared = db.clear_meetings_folders_and_tags(); !cleared)
    return std::unexpected(std::move(cleared.error()).context("reset demo db"));
  auto folders = create_folders(db);
  if (!folders) return std::unexpected(std::move(folders.error()));
  const auto records = seed_records();
  TrackEncoder encoder(records, audio_folder);
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (auto rows = seed_rows(db, records[i], *folders, audio_folder); !rows) return rows;
    if (auto tracks = encoder.wait_for(i); !tracks) return tracks;
    if (auto linked = link_window_video(db, video_folder, records[i].key); !linked) return linked;
  }
  return {};
}

}  // namespace

Status seed_if_empty(const fs::path& database, const fs::path& audio_folder, const fs::path& video_folder) {
  auto db = db::Db::open(database);
  if (!db) return std::unexpected(std::move(db.error()));
  const fs::path mark = seeded_mark(database);
  if (!paths::exists_following_links(mark)) {
    if (!is_complete(*db, audio_folder)) {
      if (auto rebuilt = rebuild(*db, audio_folder, video_folder); !rebuilt) return rebuilt;
    }
    if (auto marked = file_io::replace_atomically(mark, ""); !marked) {
      return std::unexpected(std::move(marked.error()).context("mark demo library seeded"));
    }
  }
  for (const auto& record : seed_records()) {
    if (auto linked = link_window_video(*db, video_folder, record.key); !linked) return linked;
  }
  return {};
}

Status forget_demo_library(const fs::path& database, const fs::path& audio_folder) {
  std::error_code error;
  for (const fs::path& file : {seeded_mark(database), database, fs::path(database.string() + "-wal"),
                               fs::path(database.string() + "-shm")}) {
    fs::remove(file, error);
    if (error) return fail("remove " + file.string() + ": " + error.message());
  }
  fs::remove_all(audio_folder, error);
  if (error) return fail("remove " + audio_folder.string() + ": " + error.message());
  return {};
}

Result<fs::path> database_path() {
  auto demo_folder = paths::demo_dir();
  if (!demo_folder) return std::unexpected(std::move(demo_folder.error()));
  return *demo_folder / "db.sqlite";
}

Status leave_demo_mode() {
  auto database = database_path();
  if (!database) return std::unexpected(std::move(database.error()));
  const fs::path demo_folder = database->parent_path();
  if (auto forgotten = forget_demo_library(*database, demo_folder / "audio"); !forgotten) return forgotten;
  auto copies = paths::demo_audio_cache_dir();
  if (!copies) return std::unexpected(std::move(copies.error()));
  std::error_code error;
  fs::remove_all(*copies, error);
  if (error) return fail("remove " + copies->string() + ": " + error.message());
  // Videos someone placed there stay, and with them their folders; empty ones go.
  for (const fs::path& folder : {demo_folder / "video", demo_folder}) {
    if (fs::is_empty(folder, error)) fs::remove(folder, error);
  }
  return {};
}

Status enable_demo_mode() {
  auto database = database_path();
  if (!database) return std::unexpected(std::move(database.error()));
  const fs::path demo_folder = database->parent_path();
  const fs::path audio_folder = demo_folder / "audio";
  const fs::path video_folder = demo_folder / "video";
  // A folder that cannot be made shows up as the track writer's error.
  std::error_code ignored;
  fs::create_directories(audio_folder, ignored);
  fs::create_directories(video_folder, ignored);
  paths::set_db_path_override(*database);
  paths::set_audio_dir_override(audio_folder);
  return seed_if_empty(*database, audio_folder, video_folder);
}

}  // namespace minutari::demo
