#include "core/transfer/export.hpp"

#include "core/paths.hpp"
#include "core/transfer/bundle.hpp"
#include "core/transfer/manifest.hpp"
#include "core/transfer/zip_archive.hpp"

#include <algorithm>
#include <unordered_map>

namespace minutari::transfer {
namespace {

// The speaker colour overrides of the labels that the segments use, in the library's order.
std::vector<db::SpeakerColorRow> colors_of_segments(std::vector<db::SpeakerColorRow> colors,
                                                    std::span<const db::SegmentRow> segments) {
  std::erase_if(colors, [&](const db::SpeakerColorRow& color) {
    return std::ranges::none_of(segments, [&](const db::SegmentRow& segment) { return segment.speaker == color.name; });
  });
  return colors;
}

// Each query's error ends the export as the query words it.
#define TRY_READ(var, expr)                                              \
  auto var = (expr);                                                     \
  if (!var) return std::unexpected(std::move(var.error()))

Result<MeetingEntry> read_meeting_entry(db::Db& db, const std::string& id) {
  TRY_READ(meeting, db.get_meeting(id));
  if (!*meeting) return fail("meeting " + id + " not found");
  TRY_READ(segments, db.list_segments(id));
  TRY_READ(action_points, db.list_action_points(id));
  TRY_READ(bookmarks, db.list_bookmarks_for_meeting(id));
  TRY_READ(tags, db.list_tags_for_meeting(id));
  TRY_READ(participants, db.list_meeting_participants(id));
  TRY_READ(colors, db.list_speaker_colors());

  MeetingEntry entry;
  entry.meeting = std::move(**meeting);
  if (entry.meeting.folder_id) {
    TRY_READ(folders, db.list_folders());
    entry.folder_path = folder_path_names(*folders, entry.meeting.folder_id);
  }
  entry.speaker_colors = colors_of_segments(std::move(*colors), *segments);
  entry.segments = std::move(*segments);
  entry.action_points = std::move(*action_points);
  entry.bookmarks = std::move(*bookmarks);
  for (auto& tag : *tags) entry.tags.push_back(std::move(tag.name));
  entry.participants = std::move(*participants);
  return entry;
}

#undef TRY_READ

// A bundle without either main track could never be imported, so the export refuses it instead.
Status add_track(ZipWriter& archive, const std::string& meeting_id, std::string_view track_name,
                 const std::string& entry, const std::filesystem::path& source) {
  auto added = zip_add_file(archive, entry, source);
  if (!added) return std::unexpected(std::move(added.error()));
  if (!*added) {
    return fail("meeting " + meeting_id + ": " + std::string(track_name) + " track missing: " + source.string());
  }
  return {};
}

// Adds the meeting's media files and records which of the optional ones went in.
Status add_media(ZipWriter& archive, MeetingEntry& entry) {
  const db::MeetingRow& meeting = entry.meeting;
  if (auto mic = add_track(archive, meeting.id, "microphone", mic_entry_name(meeting.id), meeting.mic_path); !mic)
    return mic;
  if (auto sys = add_track(archive, meeting.id, "system", sys_entry_name(meeting.id), meeting.sys_path); !sys)
    return sys;
  auto clean = zip_add_file(archive, clean_mic_entry_name(meeting.id), paths::clean_mic_path(meeting.mic_path));
  if (!clean) return std::unexpected(std::move(clean.error()));
  entry.has_clean_mic = *clean;
  if (meeting.window_path && !meeting.window_path->empty()) {
    auto video = zip_add_file(archive, video_entry_name(meeting.id), *meeting.window_path);
    if (!video) return std::unexpected(std::move(video.error()));
    entry.has_video = *video;
  }
  return {};
}

}  // namespace

std::vector<std::string> folder_path_names(std::span<const db::FolderRow> folders, std::optional<int64_t> folder_id) {
  std::unordered_map<int64_t, const db::FolderRow*> by_id;
  for (const auto& folder : folders) by_id.emplace(folder.id, &folder);
  std::vector<std::string> names;
  while (folder_id && names.size() < max_folder_depth) {
    const auto found = by_id.find(*folder_id);
    if (found == by_id.end()) break;
    names.push_back(found->second->name);
    folder_id = found->second->parent_id;
  }
  std::ranges::reverse(names);
  return names;
}

Status export_bundle(db::Db& db, std::span<const std::string> meeting_ids, const std::filesystem::path& destination) {
  if (meeting_ids.empty()) return fail("no meetings selected for export");
  auto archive = zip_create(destination);
  if (!archive) return std::unexpected(std::move(archive.error()).context("create bundle " + destination.string()));

  Bundle bundle;
  for (const std::string& id : meeting_ids) {
    auto entry = read_meeting_entry(db, id);
    if (!entry) return std::unexpected(std::move(entry.error()));
    if (auto media = add_media(*archive, *entry); !media) return media;
    bundle.meetings.push_back(std::move(*entry));
  }
  MINUTARI_TRY_CTX(manifest, write_manifest(bundle), "serialize manifest");
  if (auto written = zip_add_text(*archive, manifest_entry_name, manifest,
                                  {.start = "start manifest", .write = "write manifest"});
      !written)
    return written;
  return zip_finish(*archive);
}

}  // namespace minutari::transfer
