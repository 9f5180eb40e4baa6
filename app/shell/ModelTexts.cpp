#include "app/shell/ModelTexts.h"

#include "app/recording/ProcessingTexts.h"
#include "app/settings/ModelChoices.h"
#include "app/shell/ShellColours.h"
#include "app/support/FailureWords.h"

#include <array>

namespace minutari::app::ModelTexts {

namespace {

bool isInProgress(ModelDownloadStatus status) {
  return status == ModelDownloadStatus::checking || status == ModelDownloadStatus::downloading ||
         status == ModelDownloadStatus::verifying;
}

QString orDefault(const QString& text, const QString& fallback) { return text.isEmpty() ? fallback : text; }

}  // namespace

// A failure is the model status row's alone, with its Retry.
std::optional<PopoverTexts::Banner> modelDownloadBanner(const ControllerState& state, const CoreSettings& settings) {
  if (!isInProgress(state.modelDownloadStatus)) return std::nullopt;
  return PopoverTexts::Banner{QStringLiteral("icloud.and.arrow.down"), ShellColours::accent(),
                              QStringLiteral("Downloading Whisper model"), std::nullopt, true,
                              state.modelDownloadProgress,
                              downloadLine(state.modelDownloadProgress, settings.whisperModel)};
}

QString downloadLine(float progress, uint8_t whisperModel) {
  const auto variant = choiceFromCode<WhisperVariantChoice>(whisperModel);
  return ProcessingTexts::percent(progress) + QStringLiteral(" of ~") + formatSize(variant ? nominalSize(*variant) : 0);
}

ModelStatusRow modelStatusRow(const ControllerState& state, const CoreSettings& settings) {
  const QString percentage = ProcessingTexts::percent(state.modelDownloadProgress);
  switch (state.modelDownloadStatus) {
    case ModelDownloadStatus::checking:
      return {QStringLiteral("magnifyingglass"), ShellColours::accent(), QStringLiteral("Whisper: checking model…"), true,
              percentage, false};
    case ModelDownloadStatus::downloading: {
      const auto variant = choiceFromCode<WhisperVariantChoice>(settings.whisperModel);
      const QString size = variant ? QStringLiteral("(~") + formatSize(nominalSize(*variant)) + QLatin1Char(')') : QString();
      return {QStringLiteral("icloud.and.arrow.down"), ShellColours::accent(), QStringLiteral("Whisper: downloading ") + size,
              true, percentage, false};
    }
    case ModelDownloadStatus::verifying:
      return {QStringLiteral("checkmark.seal"), ShellColours::accent(), QStringLiteral("Whisper: verifying"), true,
              percentage, false};
    case ModelDownloadStatus::failed:
      return {QStringLiteral("exclamationmark.icloud"), ShellColours::red(),
              FailureWords::plain(state.modelDownloadError.value_or(QStringLiteral("unknown error")))
                  .sentence(QStringLiteral("Can't download the Whisper model")),
              false, {}, true};
    case ModelDownloadStatus::idle:
    case ModelDownloadStatus::done: break;
  }
  return {QStringLiteral("questionmark.circle"), ShellColours::secondary(), QStringLiteral("Whisper: not downloaded"), false,
          {}, false};
}

QString transcriptionModelText(const CoreSettings& settings) {
  const auto variant = choiceFromCode<WhisperVariantChoice>(settings.whisperModel);
  return variant ? titleWithSize(*variant) : QStringLiteral("Whisper");
}

QString summaryModelText(const CoreSettings& settings) {
  // Shorter than the settings' names: the popover has no room for quantisation and size.
  static constexpr std::array<const char*, 7> localModels{"Qwen 2.5-1.5B", "Qwen 2.5-3B", "Qwen 2.5-7B", "Gemma 3 1B",
                                                          "Gemma 3 4B",    "Gemma 3 12B", "Gemma 3 27B"};
  switch (choiceFromCode<SummaryBackend>(settings.summaryBackend).value_or(SummaryBackend::disabled)) {
    case SummaryBackend::local: {
      const auto model = choiceFromCode<QwenVariantChoice>(settings.qwenModel);
      return model ? QString::fromUtf8(localModels.at(codeOf(*model))) : QStringLiteral("Qwen");
    }
    case SummaryBackend::anthropic: return orDefault(settings.anthropicModel, QStringLiteral("Anthropic"));
    case SummaryBackend::openai: return orDefault(settings.openaiModel, QStringLiteral("OpenAI"));
    case SummaryBackend::localServer: return orDefault(settings.localServerModel, QStringLiteral("LM Studio"));
    case SummaryBackend::disabled: break;
  }
  return QStringLiteral("Off");
}

}  // namespace minutari::app::ModelTexts
