#include "core/audio/meeting_export.hpp"

#include "core/audio/mix.hpp"
#include "core/audio/mp3.hpp"
#include "core/audio/mp4mux.hpp"
#include "core/audio/opus_reader.hpp"
#include "core/db/db.hpp"
#include "core/paths.hpp"

#include <string>

namespace minutari::audio {
namespace {

Result<std::vector<int16_t>> mono_track(const std::filesystem::path& track) {
  auto decoded = decode_opus_i16(track);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  return mix::downmix_to_mono(decoded->samples, static_cast<uint16_t>(decoded->channels));
}

}  // namespace

Result<MeetingMix> mixed_pcm_for(std::string_view meeting_id) {
  db::Db* database = db::try_db();
  if (database == nullptr) return fail("db unavailable");
  auto row = database->get_meeting(meeting_id);
  if (!row) return std::unexpected(std::move(row.error()));
  if (!*row) return fail("meeting " + std::string(meeting_id) + " not found");

  auto microphone = mono_track(paths::playback_mic_track((*row)->mic_path));
  if (!microphone) return std::unexpected(std::move(microphone.error()));
  auto system = mono_track((*row)->sys_path);
  if (!system) return std::unexpected(std::move(system.error()));
  return MeetingMix{mix::mix_two_mono(*microphone, *system), std::move(**row)};
}

Status export_meeting_mp3(std::string_view meeting_id, const std::filesystem::path& destination) {
  auto mix = mixed_pcm_for(meeting_id);
  if (!mix) return std::unexpected(std::move(mix.error()));
  return mp3::mono48k_to_mp3(mix->samples, destination);
}

Status export_meeting_mp4(std::string_view meeting_id, const std::filesystem::path& destination) {
  auto mix = mixed_pcm_for(meeting_id);
  if (!mix) return std::unexpected(std::move(mix.error()));
  const auto& window = mix->meeting.window_path;
  if (!window || window->empty()) return fail("meeting has no window recording to export as mp4");
  return mp4mux::remux_video_with_audio(*window, mix->samples, destination);
}

}  // namespace minutari::audio
