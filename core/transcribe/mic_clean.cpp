#include "core/transcribe/mic_clean.hpp"

#include <system_error>

#include "core/audio/aec.hpp"
#include "core/audio/gate.hpp"
#include "core/audio/level.hpp"
#include "core/audio/opus_writer.hpp"
#include "core/log.hpp"
#include "core/paths.hpp"
#include "core/transcribe/stopwatch.hpp"

namespace minutari::transcribe {

constexpr std::string_view log_target = "minutari_core::transcribe::mic_clean";

namespace {

namespace fs = std::filesystem;

constexpr unsigned gate_pad_frames = 5;

}  // namespace

bool keeps_cleaned_track(float mic_level, float cleaned_level) {
  return mic_level > 0.0f && cleaned_level < keep_cleaned_below * mic_level;
}

Result<PreparedMic> prepare_mic_track(std::span<const float> microphone, std::span<const float> other_side) {
  const float mic_level = audio::rms(microphone);
  const float sys_level = audio::rms(other_side);

  const Stopwatch aec_time;
  MINUTARI_TRY_CTX(cleaned, audio::aec::cancel_echo(microphone, other_side), "aec mic vs sys");
  MINUTARI_LOG_INFO("⏱ AEC: {:.2f}s", aec_time.seconds());

  const Stopwatch vad_time;
  auto gated = audio::vad::gate_speech_only(cleaned, gate_pad_frames);
  if (!gated) {
    MINUTARI_LOG_WARN("voice gating failed, keeping the whole echo-cancelled microphone: {}", gated.error().text());
    gated = std::move(cleaned);
  }
  MINUTARI_LOG_INFO("⏱ VAD: {:.2f}s", vad_time.seconds());

  const float cleaned_level = audio::rms(*gated);
  const float reduction = mic_level > 0.0f ? (1.0f - cleaned_level / mic_level) * 100.0f : 0.0f;
  MINUTARI_LOG_INFO("aec: mic_rms={:.4f} sys_rms={:.4f} cleaned_rms={:.4f} reduction={:.1f}%", mic_level, sys_level,
                    cleaned_level, reduction);
  return PreparedMic{std::move(*gated), keeps_cleaned_track(mic_level, cleaned_level)};
}

void save_cleaned_track(const PreparedMic& prepared, const fs::path& microphone_track) {
  const fs::path clean_path = paths::clean_mic_path(microphone_track);
  if (!prepared.keep) {
    std::error_code ignored;
    fs::remove(clean_path, ignored);
    return;
  }
  // The writer renames a finished temporary file into place, so a failed write leaves no broken track that
  // playback or export would prefer.
  const Stopwatch time;
  if (auto written = audio::mono16k_f32_to_opus(prepared.samples, clean_path); !written) {
    MINUTARI_LOG_WARN("could not write cleaned mic at {}: {}", clean_path.string(), written.error().text());
    return;
  }
  MINUTARI_LOG_INFO("cleaned mic saved → {} ({:.2f}s)", clean_path.string(), time.seconds());
}

}  // namespace minutari::transcribe
