#include "core/recording/finalize.hpp"

#include "core/audio/opus_writer.hpp"
#include "core/db/db.hpp"
#include "core/log.hpp"
#include "core/paths.hpp"
#include "core/text.hpp"

#include <filesystem>
#include <system_error>
#include <vector>

namespace minutari::recording {

namespace {

constexpr std::string_view log_target = "minutari_core";

namespace fs = std::filesystem;

constexpr std::size_t silent_track_samples = 16000;  // one second at 16 kHz

void move_back(std::string_view named, std::string_view original) {
  if (named == original) return;
  std::error_code failure;
  fs::rename(fs::path(std::string(named)), fs::path(std::string(original)), failure);
  if (failure) MINUTARI_LOG_WARN("could not move {} back to {}: {}", named, original, failure.message());
}

}  // namespace

std::string track_label(const db::MeetingRow& meeting) {
  if (meeting.window_title && !text::trim_white_space(*meeting.window_title).empty()) return *meeting.window_title;
  return meeting.app_name.value_or("");
}

fs::path opus_track_path(const fs::path& wav) { return fs::path(wav).replace_extension("opus"); }

Result<std::string> recording_convert_opus_track(std::string_view wav_path) {
  const fs::path wav{std::string(wav_path)};
  const fs::path opus = opus_track_path(wav);
  if (paths::exists_following_links(wav)) {
    if (auto encoded = audio::wav_to_opus(wav, opus); !encoded) return std::unexpected(std::move(encoded.error()));
  } else {
    MINUTARI_LOG_WARN("convert_opus_track: source WAV missing ({}), writing silent track", wav_path);
    const std::vector<float> silence(silent_track_samples, 0.0F);
    if (auto encoded = audio::mono16k_f32_to_opus(silence, opus); !encoded) return std::unexpected(encoded.error());
  }
  return paths::path_text(opus);
}

FinalTracks humanize_final_opus_paths(std::string_view meeting_id, std::string_view mic_opus_path,
                                      std::string_view sys_opus_path) {
  FinalTracks result{.mic = std::string(mic_opus_path), .sys = std::string(sys_opus_path)};
  db::Db* database = db::try_db();
  if (database == nullptr) return result;
  const auto row = database->get_meeting(meeting_id);
  if (!row || !*row) return result;
  const fs::path mic{result.mic};
  const fs::path sys{result.sys};
  if (!mic.has_filename()) return result;

  const auto folder = mic.parent_path();
  const auto base =
      paths::unique_opus_basename(folder, paths::recording_basename((*row)->started_at, track_label(**row), ""));
  const auto new_mic = folder / (base + ".mic.opus");
  const auto new_sys = folder / (base + ".sys.opus");
  if (new_mic == mic) return result;

  std::error_code failure;
  fs::rename(mic, new_mic, failure);
  if (failure) {
    MINUTARI_LOG_WARN("could not name recording files {}: {}: {}", base, paths::shown_path(mic), failure.message());
    return result;
  }
  fs::rename(sys, new_sys, failure);
  if (failure) {
    MINUTARI_LOG_WARN("could not name recording files {}: {}: {}", base, paths::shown_path(sys), failure.message());
    std::error_code rollback;
    fs::rename(new_mic, mic, rollback);
    // The microphone track stays under its new name: the result must name it where it is.
    if (rollback) result.mic = paths::path_text(new_mic);
    return result;
  }
  MINUTARI_LOG_INFO("named recording files: {}.{{mic,sys}}.opus", base);
  return {.mic = paths::path_text(new_mic), .sys = paths::path_text(new_sys)};
}

Result<FinalTracks> recording_finalize_meeting(std::string_view meeting_id, std::string_view mic_opus_path,
                                               std::string_view sys_opus_path, AfterSaving after) {
  auto tracks = humanize_final_opus_paths(meeting_id, mic_opus_path, sys_opus_path);
  if (db::Db* database = db::try_db()) {
    auto updated = database->all_or_nothing([&]() -> Status {
      if (auto stored = database->update_meeting_paths(meeting_id, tracks.mic, tracks.sys, db::meeting_status::done);
          !stored)
        return stored;
      if (after == AfterSaving::nothing) return {};
      return database->add_pending_job(meeting_id, db::pending_kind::transcribe);
    });
    if (!updated) {
      MINUTARI_LOG_WARN("db update_meeting_paths failed: {}", updated.error().text());
      // The row still names the tracks as they were handed in: put them back there.
      move_back(tracks.mic, mic_opus_path);
      move_back(tracks.sys, sys_opus_path);
      return std::unexpected(std::move(updated.error()).context("finalize meeting " + std::string(meeting_id)));
    }
  }
  MINUTARI_LOG_INFO("recording done: id={}", meeting_id);
  return tracks;
}

void recording_fail_meeting(std::string_view meeting_id, std::string_view message) {
  MINUTARI_LOG_ERROR("recording finalize failed: id={} {}", meeting_id, message);
  if (db::Db* database = db::try_db()) {
    if (auto updated = database->update_meeting_failed(meeting_id, message); !updated)
      MINUTARI_LOG_WARN("db update_meeting_failed failed: {}", updated.error().text());
  }
}

}  // namespace minutari::recording
