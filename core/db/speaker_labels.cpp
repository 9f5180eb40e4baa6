#include "core/db/speaker_labels.hpp"

#include "core/db/lower_case.hpp"

#include <algorithm>

namespace minutari::db {

Result<SpeakerLabels::Version> SpeakerLabels::version_of(sqlite::Connection& connection) {
  auto data_version = connection.query_value<int64_t>("PRAGMA data_version");
  if (!data_version) return std::unexpected(std::move(data_version.error()));
  return Version{*data_version, sqlite3_total_changes64(connection.get())};
}

Status SpeakerLabels::reload(sqlite::Connection& connection) {
  loaded_.reset();
  meeting_ids_.clear();
  labels_.clear();
  std::unordered_map<std::string, uint32_t> meeting_index;
  std::unordered_map<std::string, uint32_t> label_index;
  // The segments of one meeting are mostly stored together and use a handful of labels: remember the ones
  // already recorded for the current meeting and look up only what is new.
  std::string current_meeting;
  uint32_t current = 0;
  std::vector<uint32_t> seen;
  auto read = connection.each_row(
      "SELECT meeting_id, speaker FROM segments WHERE speaker IS NOT NULL AND speaker <> ''",
      [&](const sqlite::Statement& row) -> Result<bool> {
        auto meeting_id = row.text_view(0);
        if (!meeting_id) return std::unexpected(std::move(meeting_id.error()));
        auto speaker = row.text_view(1);
        if (!speaker) return std::unexpected(std::move(speaker.error()));
        if (meeting_ids_.empty() || *meeting_id != current_meeting) {
          current_meeting = *meeting_id;
          auto [entry, added] = meeting_index.try_emplace(current_meeting, static_cast<uint32_t>(meeting_ids_.size()));
          if (added) meeting_ids_.push_back(current_meeting);
          current = entry->second;
          seen.clear();
        }
        if (std::ranges::any_of(seen, [&](uint32_t label) { return labels_[label].text == *speaker; })) return true;
        auto [entry, added] = label_index.try_emplace(std::string(*speaker), static_cast<uint32_t>(labels_.size()));
        if (added) labels_.push_back(Label{entry->first, lower_case(entry->first), {}});
        seen.push_back(entry->second);
        labels_[entry->second].meetings.push_back(current);
        return true;
      });
  if (!read) return read;
  // A meeting whose segments were stored in several runs was recorded once per run.
  for (auto& label : labels_) {
    std::ranges::sort(label.meetings);
    const auto repeats = std::ranges::unique(label.meetings);
    label.meetings.erase(repeats.begin(), repeats.end());
  }
  return {};
}

Result<SpeakerLabels::Matches> SpeakerLabels::matching(sqlite::Connection& connection,
                                                       std::string_view lowered_query) {
  auto version = version_of(connection);
  if (!version) return std::unexpected(std::move(version.error()));
  if (loaded_ != *version) {
    if (auto reloaded = reload(connection); !reloaded) return std::unexpected(std::move(reloaded.error()));
    loaded_ = *version;
  }
  Matches matches;
  for (const auto& label : labels_) {
    if (label.lowered.find(lowered_query) == std::string::npos) continue;
    for (uint32_t meeting : label.meetings) matches[meeting_ids_[meeting]].push_back(label.text);
  }
  return matches;
}

}  // namespace minutari::db
