#include "core/db/speaker_labels.hpp"

#include "core/db/lower_case.hpp"

#include <algorithm>

namespace minutari::db {
namespace {

// Every change through this connection to a segment that carries a label leaves its meeting's id behind.
constexpr std::string_view watch_changes_sql = R"sql(
CREATE TEMP TABLE IF NOT EXISTS changed_speaker_meetings (meeting_id TEXT PRIMARY KEY);
CREATE TEMP TRIGGER IF NOT EXISTS speaker_segment_inserted AFTER INSERT ON main.segments
WHEN new.speaker IS NOT NULL AND new.speaker <> '' BEGIN
  INSERT OR IGNORE INTO changed_speaker_meetings VALUES (new.meeting_id);
END;
CREATE TEMP TRIGGER IF NOT EXISTS speaker_segment_updated AFTER UPDATE OF meeting_id, speaker ON main.segments
BEGIN
  INSERT OR IGNORE INTO changed_speaker_meetings VALUES (old.meeting_id);
  INSERT OR IGNORE INTO changed_speaker_meetings VALUES (new.meeting_id);
END;
CREATE TEMP TRIGGER IF NOT EXISTS speaker_segment_deleted AFTER DELETE ON main.segments
WHEN old.speaker IS NOT NULL AND old.speaker <> '' BEGIN
  INSERT OR IGNORE INTO changed_speaker_meetings VALUES (old.meeting_id);
END;
)sql";

}  // namespace

Result<std::vector<std::string>> meeting_speaker_labels(sqlite::Connection& connection, std::string_view meeting_id) {
  return connection.query(
      "SELECT CAST(speaker AS TEXT) AS label FROM segments WHERE meeting_id = ?1 AND label <> '' "
      "GROUP BY label ORDER BY MIN(start_ms), label",
      sqlite::first_column<std::string>, meeting_id);
}

uint32_t SpeakerLabels::meeting_index(std::string_view meeting_id) {
  auto [entry, added] = meeting_indexes_.try_emplace(std::string(meeting_id), static_cast<uint32_t>(meeting_ids_.size()));
  if (added) meeting_ids_.push_back(entry->first);
  return entry->second;
}

void SpeakerLabels::add_use(uint32_t meeting, std::string_view speaker) {
  auto [entry, added] = label_indexes_.try_emplace(std::string(speaker), static_cast<uint32_t>(labels_.size()));
  if (added) labels_.push_back(Label{entry->first, search_folded(entry->first), {}});
  labels_[entry->second].meetings.push_back(meeting);
}

Status SpeakerLabels::reload(sqlite::Connection& connection) {
  meeting_ids_.clear();
  meeting_indexes_.clear();
  labels_.clear();
  label_indexes_.clear();
  if (auto watched = connection.execute_batch(watch_changes_sql); !watched) return watched;
  // Everything up to now is in what is read below.
  if (auto cleared = connection.execute("DELETE FROM temp.changed_speaker_meetings"); !cleared) return cleared;
  // The segments of one meeting are mostly stored together and use a handful of labels: remember the ones
  // already recorded for the current meeting and look up only what is new.
  std::string current_meeting;
  uint32_t current = 0;
  std::vector<std::string> seen;
  auto read = connection.each_row(
      "SELECT meeting_id, speaker FROM segments WHERE CAST(speaker AS TEXT) <> ''",
      [&](const sqlite::Statement& row) -> Result<bool> {
        auto meeting_id = row.text_view(0);
        if (!meeting_id) return std::unexpected(std::move(meeting_id.error()));
        auto speaker = row.text_view(1);
        if (!speaker) return std::unexpected(std::move(speaker.error()));
        if (meeting_ids_.empty() || *meeting_id != current_meeting) {
          current_meeting = *meeting_id;
          current = meeting_index(current_meeting);
          seen.clear();
        }
        if (std::ranges::find(seen, *speaker) != seen.end()) return true;
        seen.emplace_back(*speaker);
        add_use(current, *speaker);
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

Status SpeakerLabels::apply_changes(sqlite::Connection& connection) {
  auto changed = connection.query("SELECT meeting_id FROM temp.changed_speaker_meetings",
                                  sqlite::first_column<std::string>);
  if (!changed) return std::unexpected(std::move(changed.error()));
  if (changed->empty()) return {};
  // Until every changed meeting is read again, a failure must make the next search read everything.
  const auto version = data_version_;
  data_version_.reset();
  for (const auto& meeting_id : *changed) {
    const uint32_t meeting = meeting_index(meeting_id);
    for (auto& label : labels_) {
      const auto at = std::ranges::lower_bound(label.meetings, meeting);
      if (at != label.meetings.end() && *at == meeting) label.meetings.erase(at);
    }
    auto speakers = meeting_speaker_labels(connection, meeting_id);
    if (!speakers) return std::unexpected(std::move(speakers.error()));
    for (const auto& speaker : *speakers) {
      add_use(meeting, speaker);
      auto& uses = labels_[label_indexes_.at(speaker)].meetings;
      // Kept ascending: the new use was appended.
      std::inplace_merge(uses.begin(), uses.end() - 1, uses.end());
    }
  }
  if (auto cleared = connection.execute("DELETE FROM temp.changed_speaker_meetings"); !cleared) return cleared;
  data_version_ = version;
  return {};
}

Status SpeakerLabels::refresh(sqlite::Connection& connection) {
  auto version = connection.query_value<int64_t>("PRAGMA data_version");
  if (!version) return std::unexpected(std::move(version.error()));
  if (data_version_ == *version) return apply_changes(connection);
  data_version_.reset();
  if (auto reloaded = reload(connection); !reloaded) return reloaded;
  data_version_ = *version;
  return {};
}

Result<SpeakerLabels::Matches> SpeakerLabels::matching(sqlite::Connection& connection,
                                                       std::string_view lowered_query) {
  if (auto refreshed = refresh(connection); !refreshed) return std::unexpected(std::move(refreshed.error()));
  Matches matches;
  for (const auto& label : labels_) {
    if (label.lowered.find(lowered_query) == std::string::npos) continue;
    for (uint32_t meeting : label.meetings) matches[meeting_ids_[meeting]].push_back(label.text);
  }
  return matches;
}

Result<std::vector<SpeakerCount>> SpeakerLabels::counts(sqlite::Connection& connection,
                                                        std::string_view meetings_sql) {
  if (auto refreshed = refresh(connection); !refreshed) return std::unexpected(std::move(refreshed.error()));
  // A meeting without labels has no index and counts for nothing.
  std::vector<bool> counted(meeting_ids_.size(), false);
  auto read = connection.each_row(meetings_sql, [&](const sqlite::Statement& row) -> Result<bool> {
    auto meeting_id = row.text_view(0);
    if (!meeting_id) return std::unexpected(std::move(meeting_id.error()));
    if (const auto found = meeting_indexes_.find(*meeting_id); found != meeting_indexes_.end()) {
      counted[found->second] = true;
    }
    return true;
  });
  if (!read) return std::unexpected(std::move(read.error()));
  std::vector<SpeakerCount> counts;
  for (const auto& label : labels_) {
    const auto meetings = std::ranges::count_if(label.meetings, [&](uint32_t meeting) { return counted[meeting]; });
    if (meetings > 0) counts.push_back(SpeakerCount{label.text, meetings});
  }
  std::ranges::sort(counts, [](const SpeakerCount& a, const SpeakerCount& b) {
    return a.meetings != b.meetings ? a.meetings > b.meetings : a.label < b.label;
  });
  return counts;
}

}  // namespace minutari::db
