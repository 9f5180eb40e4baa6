#include "app/shell/ModelTexts.h"

#include "app/recording/ProcessingTexts.h"
#include "app/shell/ShellColours.h"

#include <array>

namespace minutari::app::ModelTexts {

namespace {

struct WhisperVariant {
  const char* title;
  int64_t bytes;
};
constexpr std::array<WhisperVariant, 4> whisperVariants{{
    {"Turbo Q5", 574000000},
    {"Turbo Q8", 874000000},
    {"Large-v3 Q5", 1081000000},
    {"Large-v3 F16", 3095033483},
}};

std::optional<WhisperVariant> whisperVariant(uint8_t code) {
  if (code >= whisperVariants.size()) return std::nullopt;
  return whisperVariants.at(code);
}

QString formatSize(int64_t bytes) {
  const double megabytes = static_cast<double>(bytes) / 1000000.0;
  if (megabytes >= 1024.0) return QString::asprintf("%.1f GB", megabytes / 1024.0);
  return QString::asprintf("%.0f MB", megabytes);
}

bool isInProgress(ModelDownloadStatus status) {
  return status == ModelDownloadStatus::checking || status == ModelDownloadStatus::downloading ||
         status == ModelDownloadStatus::verifying;
}

QString orDefault(const QString& text, const QString& fallback) { return text.isEmpty() ? fallback : text; }

}  // namespace

std::optional<PopoverTexts::Banner> modelDownloadBanner(const ControllerState& state, const CoreSettings& settings) {
  if (state.modelDownloadStatus == ModelDownloadStatus::failed)
    return PopoverTexts::Banner{QStringLiteral("exclamationmark.icloud"), ShellColours::red(),
                                QStringLiteral("Model download failed"),
                                state.modelDownloadError.value_or(QStringLiteral("Unknown error"))};
  if (!isInProgress(state.modelDownloadStatus)) return std::nullopt;
  return PopoverTexts::Banner{QStringLiteral("icloud.and.arrow.down"), ShellColours::accent(),
                              QStringLiteral("Downloading Whisper model"), std::nullopt, true,
                              state.modelDownloadProgress,
                              downloadLine(state.modelDownloadProgress, settings.whisperModel)};
}

QString downloadLine(float progress, uint8_t whisperModel) {
  const auto variant = whisperVariant(whisperModel);
  return ProcessingTexts::percent(progress) + QStringLiteral(" of ~") + formatSize(variant ? variant->bytes : 0);
}

ModelStatusRow modelStatusRow(const ControllerState& state, const CoreSettings& settings) {
  const QString percentage = ProcessingTexts::percent(state.modelDownloadProgress);
  switch (state.modelDownloadStatus) {
    case ModelDownloadStatus::checking:
      return {QStringLiteral("magnifyingglass"), ShellColours::accent(), QStringLiteral("Whisper: checking model…"), true,
              percentage, false};
    case ModelDownloadStatus::downloading: {
      const auto variant = whisperVariant(settings.whisperModel);
      const QString size = variant ? QStringLiteral("(~") + formatSize(variant->bytes) + QLatin1Char(')') : QString();
      return {QStringLiteral("icloud.and.arrow.down"), ShellColours::accent(), QStringLiteral("Whisper: downloading ") + size,
              true, percentage, false};
    }
    case ModelDownloadStatus::verifying:
      return {QStringLiteral("checkmark.seal"), ShellColours::accent(), QStringLiteral("Whisper: verifying"), true,
              percentage, false};
    case ModelDownloadStatus::failed:
      return {QStringLiteral("exclamationmark.icloud"), ShellColours::red(),
              state.modelDownloadError.value_or(QStringLiteral("Whisper: download failed")), false, {}, true};
    case ModelDownloadStatus::idle:
    case ModelDownloadStatus::done: break;
  }
  return {QStringLiteral("questionmark.circle"), ShellColours::secondary(), QStringLiteral("Whisper: not downloaded"), false,
          {}, false};
}

QString transcriptionModelText(const CoreSettings& settings) {
  const auto variant = whisperVariant(settings.whisperModel);
  if (!variant) return QStringLiteral("Whisper");
  return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(variant->title), formatSize(variant->bytes));
}

QString summaryModelText(const CoreSettings& settings) {
  static constexpr std::array<const char*, 7> localModels{"Qwen 2.5-1.5B", "Qwen 2.5-3B", "Qwen 2.5-7B", "Gemma 3 1B",
                                                          "Gemma 3 4B",    "Gemma 3 12B", "Gemma 3 27B"};
  switch (settings.summaryBackend) {
    case 1:
      return settings.qwenModel < localModels.size() ? QString::fromUtf8(localModels.at(settings.qwenModel))
                                                      : QStringLiteral("Qwen");
    case 2: return orDefault(settings.anthropicModel, QStringLiteral("Anthropic"));
    case 3: return orDefault(settings.openaiModel, QStringLiteral("OpenAI"));
    case 4: return orDefault(settings.localServerModel, QStringLiteral("LM Studio"));
    default: return QStringLiteral("Off");
  }
}

}  // namespace minutari::app::ModelTexts
