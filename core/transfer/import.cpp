#include "core/transfer/import.hpp"

#include "core/paths.hpp"
#include "core/transfer/bundle.hpp"
#include "core/transfer/manifest.hpp"
#include "core/transfer/zip_archive.hpp"
#include "core/uuid.hpp"
#include "core/written_files.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace minutari::transfer {
namespace {

namespace fs = std::filesystem;

// Where one meeting's files went in this library.
struct RestoredFiles {
  std::string new_id;
  fs::path mic;
  fs::path sys;
  std::optional<fs::path> video;
};

Status extract_into(ZipReader& archive, const std::string& entry, const fs::path& destination, WrittenFiles& written) {
  if (auto extracted = zip_extract(archive, entry, destination); !extracted) return extracted;
  written.add(destination);
  return {};
}

Result<RestoredFiles> restore_files(ZipReader& archive, const MeetingEntry& entry, const fs::path& audio_folder,
                                    WrittenFiles& written) {
  const std::string& old_id = entry.meeting.id;
  RestoredFiles files{.new_id = new_uuid_v4()};
  files.mic = audio_folder / (files.new_id + ".mic.opus");
  files.sys = audio_folder / (files.new_id + ".sys.opus");
  if (auto mic = extract_into(archive, mic_entry_name(old_id), files.mic, written); !mic)
    return std::unexpected(std::move(mic.error()).context("extract mic track for " + old_id));
  if (auto sys = extract_into(archive, sys_entry_name(old_id), files.sys, written); !sys)
    return std::unexpected(std::move(sys.error()).context("extract sys track for " + old_id));
  // The echo-cancelled track can be made again from the two tracks, so a bundle without it still imports.
  if (entry.has_clean_mic) {
    (void)extract_into(archive, clean_mic_entry_name(old_id), paths::clean_mic_path(files.mic), written);
  }
  if (entry.has_video) {
    fs::path video = audio_folder / (files.new_id + ".window.mp4");
    if (auto extracted = extract_into(archive, video_entry_name(old_id), video, written); !extracted)
      return std::unexpected(std::move(extracted.error()).context("extract video for " + old_id));
    files.video = std::move(video);
  }
  return files;
}

// The database rows of one meeting; runs inside the import's transaction.
Status restore_rows(db::Db& db, const MeetingEntry& entry, const RestoredFiles& files) {
  auto folder = resolve_folder_path(db, entry.folder_path);
  if (!folder) return std::unexpected(std::move(folder.error()));
  db::MeetingRow row = entry.meeting;
  row.id = files.new_id;
  row.mic_path = paths::path_text(files.mic);
  row.sys_path = paths::path_text(files.sys);
  row.window_path = files.video ? std::optional(paths::path_text(*files.video)) : std::nullopt;
  row.folder_id = *folder;
  if (auto inserted = db.insert_full_meeting(row); !inserted) return inserted;

  // For two segments with the same old id, bookmarks follow the later one.
  std::unordered_map<int64_t, int64_t> new_segment_ids;
  for (const auto& segment : entry.segments) {
    auto id = db.insert_segment(files.new_id, segment.start_ms, segment.end_ms, segment.speaker, segment.text);
    if (!id) return std::unexpected(std::move(id.error()));
    new_segment_ids[segment.id] = *id;
  }
  for (const auto& point : entry.action_points) {
    auto id = db.insert_action_point(files.new_id, point.text, point.assignee);
    if (!id) return std::unexpected(std::move(id.error()));
    if (point.done) {
      if (auto marked = db.mark_action_point_done(*id, true); !marked) return marked;
    }
  }
  for (const auto& bookmark : entry.bookmarks) {
    std::optional<int64_t> segment_id;
    if (bookmark.segment_id) {
      if (auto found = new_segment_ids.find(*bookmark.segment_id); found != new_segment_ids.end())
        segment_id = found->second;
    }
    auto id = db.insert_bookmark(files.new_id, segment_id, bookmark.start_ms, bookmark.char_start, bookmark.char_end,
                                 bookmark.speaker, bookmark.quote, std::nullopt);
    if (!id) return std::unexpected(std::move(id.error()));
    if (bookmark.note) {
      if (auto noted = db.update_bookmark_note(*id, *bookmark.note); !noted) return noted;
    }
  }
  for (const auto& name : entry.tags) {
    auto tag = db.upsert_tag(name);
    if (!tag) return std::unexpected(std::move(tag.error()));
    if (auto linked = db.add_tag_to_meeting(files.new_id, *tag); !linked) return linked;
  }
  for (const auto& color : entry.speaker_colors) {
    if (auto set = db.set_speaker_color(color.name, color.color_hex); !set) return set;
  }
  if (!entry.participants.empty()) {
    // Counts n, n-1, ... 1 make the library's order (most seen first) the bundle's order.
    std::vector<db::Participant> participants;
    const auto count = static_cast<uint32_t>(entry.participants.size());
    for (uint32_t i = 0; i < count; ++i) participants.push_back({entry.participants[i], count - i});
    if (auto replaced = db.replace_meeting_participants(files.new_id, participants); !replaced) return replaced;
  }
  return {};
}

Result<Bundle> read_bundle_manifest(ZipReader& archive) {
  if (auto found = zip_find(archive, manifest_entry_name); !found)
    return std::unexpected(std::move(found.error()).context("bundle is missing manifest.json"));
  MINUTARI_TRY_CTX(text, zip_read_text(archive, manifest_entry_name, max_manifest_bytes), "read manifest");
  MINUTARI_TRY_CTX(bundle, read_manifest(text), "parse manifest");
  if (bundle.version > bundle_format_version) {
    return fail("bundle format v" + std::to_string(bundle.version) + " is newer than this app supports (v" +
                std::to_string(bundle_format_version) + "); update the app");
  }
  return bundle;
}

}  // namespace

Result<std::optional<int64_t>> resolve_folder_path(db::Db& db, std::span<const std::string> names) {
  std::optional<int64_t> parent;
  for (const std::string& name : names) {
    auto folders = db.list_folders();
    if (!folders) return std::unexpected(std::move(folders.error()));
    const auto found = std::ranges::find_if(
        *folders, [&](const db::FolderRow& folder) { return folder.name == name && folder.parent_id == parent; });
    if (found != folders->end()) {
      parent = found->id;
      continue;
    }
    auto created = db.create_folder(name, parent);
    if (!created) return std::unexpected(std::move(created.error()));
    parent = *created;
  }
  return parent;
}

Result<std::vector<std::string>> import_bundle(db::Db& db, const fs::path& bundle_path, const fs::path& audio_folder) {
  auto archive = zip_open_bundle(bundle_path);
  if (!archive) return std::unexpected(std::move(archive.error()));
  auto bundle = read_bundle_manifest(*archive);
  if (!bundle) return std::unexpected(std::move(bundle.error()));

  std::error_code ignored;
  fs::create_directories(audio_folder, ignored);
  // Files first, outside the database's lock; then every row in one transaction.
  WrittenFiles written;
  std::vector<RestoredFiles> restored;
  for (const auto& entry : bundle->meetings) {
    auto files = restore_files(*archive, entry, audio_folder, written);
    if (!files) return std::unexpected(std::move(files.error()));
    restored.push_back(std::move(*files));
  }
  auto rows = db.all_or_nothing([&]() -> Status {
    for (std::size_t i = 0; i < restored.size(); ++i) {
      if (auto stored = restore_rows(db, bundle->meetings[i], restored[i]); !stored) return stored;
    }
    return {};
  });
  if (!rows) return std::unexpected(std::move(rows.error()));
  written.keep();

  std::vector<std::string> ids;
  for (auto& files : restored) ids.push_back(std::move(files.new_id));
  return ids;
}

Result<std::vector<std::string>> import_meetings_bundle(const fs::path& bundle) {
  db::Db* db = db::try_db();
  if (db == nullptr) return fail("db unavailable");
  auto audio_folder = paths::audio_dir();
  if (!audio_folder) return std::unexpected(std::move(audio_folder.error()));
  return import_bundle(*db, bundle, *audio_folder);
}

}  // namespace minutari::transfer
