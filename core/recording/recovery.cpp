#include "core/recording/recovery.hpp"

#include "core/audio/mp4_repair.hpp"
#include "core/audio/output_file.hpp"
#include "core/audio/wav_repair.hpp"
#include "core/db/db.hpp"
#include "core/db/meeting_times.hpp"
#include "core/log.hpp"
#include "core/paths.hpp"
#include "core/recording/orchestrator.hpp"
#include "core/recording/recorded_until.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <tuple>

#include <fmt/format.h>

namespace minutari::recording {

namespace {

constexpr std::string_view log_target = "minutari_core::recording::recovery";

namespace fs = std::filesystem;

bool is_unfinished(std::string_view status) {
  namespace is = db::meeting_status;
  return status == is::preparing || status == is::recording || status == is::stopping || status == is::finalizing;
}

// Seconds of audio in a live track as it was left; a track without any (never created, no header, no
// samples) is removed, so that its conversion gives the silent track a normal stop gives it.
Result<double> prepare_track(const fs::path& wav) {
  std::error_code error;
  if (!fs::exists(wav, error)) return 0.0;
  auto repaired = audio::repair_wav_header(wav);
  const bool no_header = !repaired && fs::file_size(wav, error) < 44;
  if (!repaired && !no_header) return std::unexpected(std::move(repaired.error()));
  if (no_header || repaired->frames == 0) {
    fs::remove(wav, error);
    return 0.0;
  }
  MINUTARI_LOG_INFO("recovered {:.3f} s of audio in {}", repaired->seconds(), wav.string());
  return repaired->seconds();
}

// A recovery cut short after it named the tracks and before it stored them left them under the names this
// one gives them, and no meeting names them: they go, so that the names are used again and no copy stays
// behind. They are made anew from the WAV files.
void remove_unstored_named_tracks(db::Db& db, const db::MeetingRow& row) {
  const fs::path folder = fs::path(row.mic_path).parent_path();
  const std::string base = paths::recording_basename(row.started_at, track_label(row), "");
  const std::array named{folder / (base + ".mic.opus"), folder / (base + ".sys.opus")};
  bool left = false;
  for (const fs::path& track : named) {
    std::error_code error;
    if (!fs::exists(track, error)) continue;
    const auto stored = db.names_track(paths::path_text(track));
    if (!stored || *stored) return;
    left = true;
  }
  if (!left) return;
  for (const fs::path& track : named) {
    std::error_code error;
    fs::remove(track, error);
  }
  MINUTARI_LOG_INFO("removed the tracks an interrupted recovery named {}.{{mic,sys}}.opus", base);
}

// A process killed while it wrote a track again (silence put into the recording, or its conversion) left the
// temporary file beside it; nothing else would ever remove it. The track itself is only replaced once its new
// copy is whole.
void remove_abandoned_copies(const fs::path& wav) {
  for (const fs::path& track : {wav, opus_track_path(wav)}) {
    if (const std::size_t removed = audio::PendingFile::remove_abandoned(track); removed > 0)
      MINUTARI_LOG_INFO("removed {} temporary file(s) an interrupted writing of {} left", removed, track.filename().string());
  }
}

// The window video of a killed recording ends where its writing stopped, perhaps inside a fragment's header,
// which makes the whole file unreadable: it is cut back to its whole fragments, and dropped when none is.
void repair_window_video(db::Db& db, const db::MeetingRow& row) {
  if (!row.window_path || row.window_path->empty()) return;
  const fs::path video{*row.window_path};
  std::error_code error;
  if (!fs::is_regular_file(video, error)) return;
  const auto playable = audio::keep_whole_fragments(video);
  if (!playable) {
    MINUTARI_LOG_WARN("window video left as it was: {}", playable.error().text());
    return;
  }
  if (*playable) return;
  if (auto cleared = db.set_meeting_window_path(row.id, ""); !cleared) {
    MINUTARI_LOG_WARN("window video left as it was: {}", cleared.error().text());
    return;
  }
  fs::remove(video, error);
  MINUTARI_LOG_INFO("removed the window video {}: no picture reached the disk", video.filename().string());
}

Result<FinalTracks> fail_meeting(db::Db& db, std::string_view meeting_id, Error error) {
  MINUTARI_LOG_ERROR("recovery failed: id={} {}", meeting_id, error.text());
  if (auto stored = db.update_meeting_failed(meeting_id, error.text()); !stored)
    MINUTARI_LOG_WARN("db update_meeting_failed failed: {}", stored.error().text());
  return std::unexpected(std::move(error));
}

// Beside the notes the recording kept while it ran (its gaps), once: a recovery cut short added it already.
minutari::Status add_note_once(db::Db& db, std::string_view meeting_id, std::string_view note) {
  auto notes = db.meeting_notes(meeting_id);
  if (!notes) return std::unexpected(std::move(notes.error()));
  if (notes->recovery_note && notes->recovery_note->find(note) != std::string::npos) return {};
  return db.add_recording_note(meeting_id, note);
}

// What a track's clock still held when the process ended, and the silence it had yet to place for a stall or
// an outage, are missing from the track's end: it is made as long as the recording had got with silence, so
// that both tracks stay in step as a stop would have left them, and a second or more of it is noted as a
// stop's gaps are. The note goes first, so that a recovery cut short after the silence still tells of it.
minutari::Status keep_in_step(db::Db& db, std::string_view meeting_id, const fs::path& wav, double seconds,
                              double recording_seconds, std::string_view side) {
  if (seconds <= 0.0 || seconds >= recording_seconds) return {};
  if (recording_seconds - seconds >= 1.0) {
    const auto from = static_cast<int64_t>(seconds);
    if (auto noted = add_note_once(db, meeting_id, fmt::format("{} paused from {}:{:02} to the end", side, from / 60, from % 60));
        !noted)
      return noted;
  }
  auto extended = audio::extend_with_silence(wav, recording_seconds);
  if (!extended) return std::unexpected(std::move(extended.error()));
  MINUTARI_LOG_INFO("{} track of {} made {:.3f} s longer with silence", side, meeting_id, recording_seconds - seconds);
  return {};
}

Result<FinalTracks> recover_row(db::Db& db, const db::MeetingRow& row, AfterSaving after) {
  const fs::path mic{row.mic_path};
  const fs::path sys{row.sys_path};
  auto mic_seconds = prepare_track(mic);
  if (!mic_seconds) return fail_meeting(db, row.id, std::move(mic_seconds.error()).context("opus"));
  auto sys_seconds = prepare_track(sys);
  if (!sys_seconds) return fail_meeting(db, row.id, std::move(sys_seconds.error()).context("opus"));
  if (std::max(*mic_seconds, *sys_seconds) <= 0.0) return fail_meeting(db, row.id, Error(std::string(nothing_recorded)));
  // A recording made by a build that kept no figure got as far as its longer track.
  const double seconds = std::max({*mic_seconds, *sys_seconds, read_recorded_until(mic).value_or(0.0)});

  remove_unstored_named_tracks(db, row);
  remove_abandoned_copies(mic);
  remove_abandoned_copies(sys);
  repair_window_video(db, row);
  // A track left shorter is still worth saving as it is.
  for (const auto& [wav, track_seconds, side] : {std::tuple{mic, *mic_seconds, "Microphone"}, std::tuple{sys, *sys_seconds, "System audio"}}) {
    if (auto kept = keep_in_step(db, row.id, wav, track_seconds, seconds, side); !kept)
      MINUTARI_LOG_WARN("{} track left shorter than the recording: {}", side, kept.error().text());
  }
  auto mic_opus = recording_convert_opus_track(mic.native());
  if (!mic_opus) return fail_meeting(db, row.id, std::move(mic_opus.error()).context("opus"));
  auto sys_opus = recording_convert_opus_track(sys.native());
  if (!sys_opus) return fail_meeting(db, row.id, std::move(sys_opus.error()).context("opus"));

  // The row stays unfinished until the tracks are stored with it, so a crash before that recovers it again.
  // A start no meeting can have gets no end from it: the meeting's length reads as unknown.
  const auto ended_at =
      db::seconds_after(row.started_at, static_cast<int64_t>(std::ceil(seconds))).value_or(row.started_at);
  if (auto ended = db.update_meeting_end(row.id, ended_at, row.status); !ended)
    return std::unexpected(std::move(ended.error()).context("recover meeting"));
  if (auto noted = add_note_once(db, row.id, recovered_note); !noted)
    return std::unexpected(std::move(noted.error()).context("recover meeting"));
  MINUTARI_TRY_CTX(tracks, recording_finalize_meeting(row.id, *mic_opus, *sys_opus, after), "recover meeting");
  std::error_code ignored;
  fs::remove(mic, ignored);
  fs::remove(sys, ignored);
  fs::remove(recorded_until_path(mic), ignored);
  MINUTARI_LOG_INFO("recovered meeting {}: {:.1f} s", row.id, seconds);
  return tracks;
}

}  // namespace

Result<std::vector<std::string>> unfinished_meetings() {
  db::Db* db = db::try_db();
  if (db == nullptr) return fail("db unavailable");
  MINUTARI_TRY_CTX(ids, db->unfinished_meeting_ids(), "list unfinished meetings");
  if (const auto current = ORCHESTRATOR().snapshot()) std::erase(ids, current->id);
  return ids;
}

Result<FinalTracks> recover_meeting(std::string_view meeting_id, AfterSaving after) {
  db::Db* db = db::try_db();
  if (db == nullptr) return fail("db unavailable");
  MINUTARI_TRY_CTX(row, db->get_meeting(meeting_id), "recover meeting");
  if (!row || !is_unfinished(row->status)) return fail("meeting " + std::string(meeting_id) + " is not unfinished");
  return recover_row(*db, *row, after);
}

}  // namespace minutari::recording
