#pragma once

#include <cstdint>
#include <optional>

namespace minutari::app {

// The core's codes of a recording's status, of the worker's stage and of the default model's download;
// a code outside the list gives none, and whoever reads one ignores such a code.

enum class Phase : uint8_t { idle, preparing, recording, stopping, finalizing, done, failed };

enum class TranscribeStage : uint8_t {
  idle,
  downloadingModel,
  decoding,
  transcribingMic,
  transcribingSys,
  writingDb,
  summarizing,
  done,
  failed,
  diarizing,
};

enum class ModelDownloadStatus : uint8_t { idle, checking, downloading, verifying, done, failed };

template <class Code, Code last>
std::optional<Code> codeFromRaw(uint8_t raw) {
  if (raw > static_cast<uint8_t>(last)) return std::nullopt;
  return static_cast<Code>(raw);
}

inline std::optional<Phase> phaseFromRaw(uint8_t raw) { return codeFromRaw<Phase, Phase::failed>(raw); }
inline std::optional<TranscribeStage> transcribeStageFromRaw(uint8_t raw) {
  return codeFromRaw<TranscribeStage, TranscribeStage::diarizing>(raw);
}
inline std::optional<ModelDownloadStatus> modelDownloadStatusFromRaw(uint8_t raw) {
  return codeFromRaw<ModelDownloadStatus, ModelDownloadStatus::failed>(raw);
}

// The worker works on a job in these stages; `done`, `failed` and `idle` mean it does not.
inline bool isRunningStage(TranscribeStage stage) {
  return stage != TranscribeStage::idle && stage != TranscribeStage::done && stage != TranscribeStage::failed;
}
// The stages of a transcription job, as opposed to a summary job.
inline bool isTranscriptionStage(TranscribeStage stage) {
  return isRunningStage(stage) && stage != TranscribeStage::summarizing;
}

}  // namespace minutari::app
