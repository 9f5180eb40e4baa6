#include "app/recording/ProcessingTexts.h"

#include <cmath>

namespace minutari::app::ProcessingTexts {

namespace {

QString minutesAndSeconds(int64_t ms) {
  const int64_t clamped = std::max<int64_t>(ms, 0);
  return QStringLiteral("%1:%2").arg(clamped / 60000).arg((clamped / 1000) % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

// In single precision, as the progress is published: 0.005 is 0.5 there, and rounds up.
QString percent(float progress) {
  return QString::number(std::lround(progress * 100.0F)) + QLatin1Char('%');
}

QString trayStatusLabel(Phase phase, TranscribeStage stage) {
  if (phase == Phase::finalizing) return QStringLiteral("Save");
  switch (stage) {
    case TranscribeStage::downloadingModel: return QStringLiteral("Model");
    case TranscribeStage::decoding: return QStringLiteral("Prep");
    case TranscribeStage::transcribingMic: return QStringLiteral("Mic");
    case TranscribeStage::transcribingSys: return QStringLiteral("Sys");
    case TranscribeStage::writingDb: return QStringLiteral("Save");
    case TranscribeStage::summarizing: return QStringLiteral("Sum");
    case TranscribeStage::diarizing: return QStringLiteral("Spkr");
    case TranscribeStage::idle:
    case TranscribeStage::done:
    case TranscribeStage::failed: break;
  }
  return {};
}

std::optional<QString> stageLabel(TranscribeStage stage) {
  switch (stage) {
    case TranscribeStage::downloadingModel: return QStringLiteral("Downloading Whisper model");
    case TranscribeStage::decoding: return QStringLiteral("Preparing audio");
    case TranscribeStage::transcribingMic: return QStringLiteral("Transcribing your microphone");
    case TranscribeStage::transcribingSys: return QStringLiteral("Transcribing the other side");
    case TranscribeStage::writingDb: return QStringLiteral("Writing transcript to library");
    case TranscribeStage::summarizing: return QStringLiteral("Generating summary");
    case TranscribeStage::diarizing: return QStringLiteral("Identifying speakers");
    case TranscribeStage::idle:
    case TranscribeStage::done:
    case TranscribeStage::failed: break;
  }
  return std::nullopt;
}

std::optional<QString> detailedStatusText(Phase phase, float saveProgress, TranscribeStage stage, float progress) {
  if (phase == Phase::finalizing) return QStringLiteral("Saving audio… ") + percent(saveProgress);
  if (stage == TranscribeStage::writingDb) return QStringLiteral("Writing transcript to library…");
  if (stage == TranscribeStage::diarizing) return QStringLiteral("Identifying speakers…");
  auto label = stageLabel(stage);
  if (!label) return std::nullopt;
  return *label + QStringLiteral(" — ") + percent(progress);
}

std::optional<QString> timecode(TranscribeStage stage, int64_t positionMs, int64_t totalMs) {
  const bool recognising = stage == TranscribeStage::transcribingMic || stage == TranscribeStage::transcribingSys;
  if (!recognising || totalMs < 1) return std::nullopt;
  return minutesAndSeconds(positionMs) + QStringLiteral(" / ") + minutesAndSeconds(totalMs);
}

std::optional<QString> previewPhrase(const QString& phrase) {
  QString trimmed = phrase.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

}  // namespace minutari::app::ProcessingTexts
