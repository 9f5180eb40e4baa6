#include "core/interface/meeting_lengths.hpp"

#include "core/interface/playback.hpp"
#include "core/log.hpp"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace minutari::interface {

namespace {

constexpr std::string_view log_target = "minutari_core::interface";

// How long one read may spend measuring tracks: well inside what a caller waits for a list (the assistants'
// server answers within 2 s), however many meetings an older library has without a length.
constexpr std::chrono::milliseconds measuring_allowance{500};
// More noted meetings than any library holds; a full memo starts again empty.
constexpr std::size_t noted_capacity = 200'000;

// Which tracks a length was measured for, kept as a fingerprint of their paths: a memo of thousands of
// meetings holds no copies of their paths, and checking one reads no memory beyond its entry.
std::size_t tracks_fingerprint(std::string_view mic_track, std::string_view sys_track) {
  const std::size_t mic = std::hash<std::string_view>{}(mic_track);
  return mic ^ (std::hash<std::string_view>{}(sys_track) + 0x9e3779b97f4a7c15ULL + (mic << 6) + (mic >> 2));
}

// A length measured from tracks holds while each of them that can be looked at now is the file it was measured
// from: a track written anew or replaced at the same path is measured again, while one that is away (its disk
// not mounted) leaves the length as it was measured.
bool still_holds(const db::TrackStamps& measured, const db::TrackStamps& now) {
  return (!now.mic || now.mic == measured.mic) && (!now.sys || now.sys == measured.sys);
}

struct Noted {
  int64_t started_at = 0;
  int64_t ended_at = 0;
  std::size_t tracks = 0;  // tracks_fingerprint
  int64_t length_secs = 0;
  // The files measured; only for a measured length.
  db::TrackStamps stamps;
  // False while the length is only end − start, for want of the tracks or of time to measure them.
  bool measured = false;

  bool describes(int64_t started, int64_t ended, std::string_view mic, std::string_view sys) const {
    return started_at == started && ended_at == ended && tracks == tracks_fingerprint(mic, sys);
  }
};

// Tracks that are still being written, or that recovery may still repair, have no length to keep yet.
bool finished(const db::MeetingRow& row) { return row.ended_at && row.status == db::meeting_status::done; }

// A done meeting of a read, with its tracks' stamps as they are now.
struct Listed {
  const db::MeetingRow* row;
  db::TrackStamps now;
};

// Looked up by a meeting id's bytes without copying them: every meeting of a list asks once.
struct IdHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
};

class NotedLengths {
 public:
  // The meetings whose length is not measured for their tracks and times as they are now.
  std::vector<Listed> unmeasured(std::vector<Listed>&& listed) const {
    std::lock_guard lock(mutex_);
    std::erase_if(listed, [&](const Listed& meeting) {
      const db::MeetingRow& row = *meeting.row;
      const auto found = noted_.find(std::string_view(row.id));
      return found != noted_.end() && found->second.measured &&
             found->second.describes(row.started_at, *row.ended_at, row.mic_path, row.sys_path) &&
             still_holds(found->second.stamps, meeting.now);
    });
    return std::move(listed);
  }

  std::optional<int64_t> length_secs(std::string_view meeting_id, int64_t started_at, int64_t ended_at,
                                     std::string_view mic_track, std::string_view sys_track) const {
    std::lock_guard lock(mutex_);
    const auto found = noted_.find(meeting_id);
    if (found == noted_.end() || !found->second.describes(started_at, ended_at, mic_track, sys_track)) {
      return std::nullopt;
    }
    return found->second.length_secs;
  }

  void note(std::vector<std::pair<std::string, Noted>>&& lengths) {
    std::lock_guard lock(mutex_);
    if (noted_.size() + lengths.size() > noted_capacity) noted_.clear();
    for (auto& [meeting_id, length] : lengths) noted_.insert_or_assign(std::move(meeting_id), std::move(length));
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Noted, IdHash, std::equal_to<>> noted_;
};

// Lives for the whole process: readers on other threads may ask while it ends.
NotedLengths& noted_lengths() {
  static auto* const lengths = new NotedLengths();
  return *lengths;
}

}  // namespace

void know_lengths(db::Db& db, const std::vector<db::MeetingRow>& rows) {
  std::vector<Listed> listed;
  for (const auto& row : rows) {
    if (finished(row)) listed.push_back({&row, track_stamps(row.mic_path, row.sys_path)});
  }
  auto& noted = noted_lengths();
  const auto unmeasured = noted.unmeasured(std::move(listed));
  if (unmeasured.empty()) return;
  std::vector<std::string_view> unmeasured_ids;
  unmeasured_ids.reserve(unmeasured.size());
  for (const Listed& meeting : unmeasured) unmeasured_ids.emplace_back(meeting.row->id);
  std::unordered_map<std::string, db::MeetingLength> stored;
  auto read = db.stored_lengths(unmeasured_ids);
  if (read) {
    for (auto& length : *read) {
      std::string id = length.meeting_id;
      stored.emplace(std::move(id), std::move(length));
    }
  } else {
    MINUTARI_LOG_WARN("stored lengths unread, measuring tracks instead: {}", read.error().text());
  }
  const auto measuring_ends = std::chrono::steady_clock::now() + measuring_allowance;
  std::vector<std::pair<std::string, Noted>> lengths;
  std::vector<db::MeasuredLength> measured;
  for (const auto& [row, now] : unmeasured) {
    Noted length{.started_at = row->started_at, .ended_at = *row->ended_at,
                 .tracks = tracks_fingerprint(row->mic_path, row->sys_path),
                 .length_secs = duration_from_times_secs(row->started_at, *row->ended_at)};
    if (const auto found = stored.find(row->id); found != stored.end() && still_holds(found->second.tracks, now)) {
      length.length_secs = found->second.length_secs;
      length.stamps = found->second.tracks;
      length.measured = true;
    } else if (std::chrono::steady_clock::now() < measuring_ends) {
      auto tracks = measure_tracks(row->started_at, *row->ended_at, row->mic_path, row->sys_path);
      if (tracks.length_secs) {
        length.length_secs = *tracks.length_secs;
        length.stamps = tracks.tracks;
        length.measured = true;
        measured.push_back({row->id, row->started_at, *row->ended_at, length.length_secs, std::move(tracks.tracks)});
      }
    }
    lengths.emplace_back(row->id, std::move(length));
  }
  noted.note(std::move(lengths));
  if (measured.empty() || db::reads_only()) return;
  if (auto kept = db.store_lengths(measured); !kept) {
    MINUTARI_LOG_WARN("measured lengths not stored: {}", kept.error().text());
  }
}

void keep_lengths(std::span<const std::string> meeting_ids) {
  db::Db* db = db::try_db();
  if (db == nullptr) return;
  std::vector<db::MeetingRow> rows;
  for (const std::string& id : meeting_ids) {
    auto row = db->get_meeting(id);
    if (!row) MINUTARI_LOG_WARN("length of {} not kept: {}", id, row.error().text());
    if (row && *row) rows.push_back(std::move(**row));
  }
  know_lengths(*db, rows);
}

std::optional<int64_t> known_duration_secs(std::string_view meeting_id, int64_t started_at, int64_t ended_at,
                                           std::string_view mic_track, std::string_view sys_track) {
  return noted_lengths().length_secs(meeting_id, started_at, ended_at, mic_track, sys_track);
}

}  // namespace minutari::interface
