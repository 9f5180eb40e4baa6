#include "core/interface/media.hpp"

#include "core/audio/meeting_export.hpp"
#include "core/audio/opus_writer.hpp"
#include "core/db/meeting_times.hpp"
#include "core/interface/meeting_lengths.hpp"
#include "core/interface/with_db.hpp"
#include "core/paths.hpp"
#include "core/recording/finalize.hpp"
#include "core/text.hpp"
#include "core/uuid.hpp"
#include "core/written_files.hpp"

#include <filesystem>
#include <vector>

namespace minutari::interface {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view imported_app_name = "Imported";

std::string as_is(const std::string& text) { return text; }

Status copy_video(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
  if (error) return fail(error.message());
  return {};
}

Status register_import(db::Db& db, const std::string& id, const paths::TrackPaths& tracks, int64_t started_at,
                       int64_t duration_secs, const std::string& title, const std::optional<fs::path>& video) {
  // A start no meeting can have gets no end from it: the meeting's length reads as unknown.
  const int64_t ended_at = db::seconds_after(started_at, std::max<int64_t>(duration_secs, 0)).value_or(started_at);
  if (auto inserted = db.insert_meeting(id, started_at, tracks.mic.string(), tracks.sys.string(),
                                        db::meeting_status::done);
      !inserted) {
    return inserted;
  }
  if (auto ended = db.update_meeting_end(id, ended_at, db::meeting_status::done); !ended) return ended;
  if (auto app = db.set_meeting_app(id, "", imported_app_name, ""); !app) return app;
  if (!title.empty()) {
    if (auto titled = db.set_meeting_title_if_empty(id, title); !titled) return std::unexpected(titled.error());
  }
  if (video) return db.set_meeting_window_path(id, video->string());
  return {};
}

Result<std::string> import_files_and_row(db::Db& db, std::string_view wav_path, std::string_view video_path,
                                         std::string_view title, int64_t started_at, int64_t duration_secs) {
  const std::string id = new_uuid_v4();
  MINUTARI_TRY_CTX(tracks, paths::final_audio_paths_for(id), "import recording");
  WrittenFiles written;

  const std::string encode_context = "encode imported audio " + std::string(wav_path);
  written.add(tracks.sys);
  if (auto encoded = audio::wav_to_opus(fs::path(std::string(wav_path)), tracks.sys); !encoded) {
    return std::unexpected(std::move(encoded.error()).context(encode_context));
  }
  written.add(tracks.mic);
  const std::vector<float> one_second_of_silence(16000, 0.0F);
  if (auto encoded = audio::mono16k_f32_to_opus(one_second_of_silence, tracks.mic); !encoded) {
    return std::unexpected(std::move(encoded.error()).context(encode_context));
  }

  std::optional<fs::path> video;
  if (!text::trim_white_space(video_path).empty()) {
    MINUTARI_TRY_CTX(folder, paths::audio_dir(), "import recording");
    video = folder / (id + ".window.mp4");
    written.add(*video);
    if (auto copied = copy_video(fs::path(std::string(video_path)), *video); !copied) {
      return std::unexpected(std::move(copied.error()).context("copy window video " + std::string(video_path)));
    }
  }

  if (auto registered = register_import(db, id, tracks, started_at, duration_secs, text::trim_white_space(title), video);
      !registered) {
    (void)db.delete_meeting(id);
    return std::unexpected(std::move(registered.error()));
  }
  written.keep();
  return id;
}

}  // namespace

CoreResult recording_convert_opus_track(std::string_view wav_path) {
  return core_result(recording::recording_convert_opus_track(wav_path), as_is);
}

SavedTracks recording_finalize_meeting(std::string_view meeting_id, std::string_view mic_opus_path,
                                       std::string_view sys_opus_path, bool transcribe) {
  auto saved = recording::recording_finalize_meeting(meeting_id, mic_opus_path, sys_opus_path,
                                                    recording::after_saving(transcribe));
  if (saved) keep_lengths(std::vector{std::string(meeting_id)});
  return saved_tracks(saved);
}

void recording_fail_meeting(std::string_view meeting_id, std::string_view message) {
  recording::recording_fail_meeting(meeting_id, message);
}

CoreResult import_recording(std::string_view wav_path, std::string_view video_path, std::string_view title,
                            int64_t started_at, int64_t duration_secs) {
  return on_database(
      [&](db::Db& db) -> Result<std::string> {
        auto imported = import_files_and_row(db, wav_path, video_path, title, started_at, duration_secs);
        if (imported) keep_lengths(std::vector{*imported});
        return imported;
      },
      as_is);
}

CoreResult export_meeting_mp3(std::string_view meeting_id, std::string_view destination) {
  return core_result(audio::export_meeting_mp3(meeting_id, fs::path(std::string(destination))));
}

CoreResult export_meeting_mp4(std::string_view meeting_id, std::string_view destination) {
  return core_result(audio::export_meeting_mp4(meeting_id, fs::path(std::string(destination))));
}

bool meeting_can_export_mp4(std::string_view meeting_id) {
  auto meeting = read_or_empty([&](db::Db& db) { return db.get_meeting(meeting_id); });
  return meeting && meeting->window_path && !meeting->window_path->empty() &&
         paths::exists_following_links(*meeting->window_path);
}

std::string audio_dir_path() {
  auto folder = paths::audio_dir();
  return folder ? paths::path_text(*folder) : std::string();
}

}  // namespace minutari::interface
