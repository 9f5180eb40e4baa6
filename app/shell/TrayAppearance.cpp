#include "app/shell/TrayAppearance.h"

#include "app/recording/ProcessingTexts.h"
#include "app/shell/ShellColours.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace minutari::app {

namespace {

QString percentOf(float progress) { return ProcessingTexts::percent(progress); }

TrayAppearance byPhase(const ControllerState& state) {
  const QString clock = formatClock(static_cast<double>(state.durationSecs));
  switch (state.phase) {
    case Phase::idle: return {QStringLiteral("MenuBarReel"), {}, false};
    case Phase::preparing:
      return {QStringLiteral("hourglass"), QLatin1Char(' ') + elapsedShort(state.elapsedSinceStartSecs), false};
    case Phase::recording:
      if (state.micCaptureWarning)
        return {QStringLiteral("exclamationmark.triangle.fill"), QLatin1Char(' ') + clock + QStringLiteral(" no mic"), true};
      if (state.sysCaptureWarning)
        return {QStringLiteral("exclamationmark.triangle.fill"),
                QLatin1Char(' ') + clock + QStringLiteral(" no system audio"), true};
      return {QStringLiteral("record.circle.fill"),
              QLatin1Char(' ') + clock + QLatin1Char(' ') + barGlyph(std::max(state.micLevel, state.sysLevel)), true};
    case Phase::stopping: return {QStringLiteral("stop.circle"), QStringLiteral(" Stopping"), false};
    case Phase::finalizing: break;
    case Phase::done:
      // Saved, but its transcription failed: no check mark for a recording that still needs the user.
      if (state.transcriptionFailed) return {QStringLiteral("exclamationmark.triangle.fill"), {}, true};
      return {QStringLiteral("checkmark.circle.fill"), {}, false};
    case Phase::failed: return {QStringLiteral("exclamationmark.triangle.fill"), {}, true};
  }
  return {QStringLiteral("MenuBarReel"), {}, false};
}

}  // namespace

TrayAppearance phaseAppearance(const ControllerState& state) {
  switch (state.modelDownloadStatus) {
    case ModelDownloadStatus::checking:
    case ModelDownloadStatus::downloading:
    case ModelDownloadStatus::verifying:
      return {QStringLiteral("arrow.down.circle"),
              QLatin1Char(' ') + percentOf(state.modelDownloadProgress) + QStringLiteral(" Model"), false};
    default: break;
  }
  if (state.phase == Phase::finalizing)
    return {QStringLiteral("square.and.arrow.down.fill"),
            QLatin1Char(' ') + percentOf(state.saveProgress) + QStringLiteral(" Save"), false};
  if (isRunningStage(state.transcribeStage)) {
    QString title = QLatin1Char(' ') + percentOf(state.transcribeProgress);
    if (!state.trayStatusLabel.isEmpty()) title += QLatin1Char(' ') + state.trayStatusLabel;
    if (state.transcribeQueueDepth != 0) title += QStringLiteral(" +") + QString::number(state.transcribeQueueDepth);
    const bool summarizing = state.transcribeStage == TranscribeStage::summarizing;
    return {summarizing ? QStringLiteral("sparkles") : QStringLiteral("text.bubble"), title, false};
  }
  return byPhase(state);
}

std::optional<QColor> paletteColour(const QString& symbolName) {
  if (symbolName == QStringLiteral("record.circle.fill")) return ShellColours::red();
  if (symbolName == QStringLiteral("exclamationmark.triangle.fill")) return ShellColours::orange();
  return std::nullopt;
}

QString barGlyph(float level) {
  static constexpr std::array<char16_t, 8> glyphs{u'▁', u'▂', u'▃', u'▄', u'▅', u'▆', u'▇', u'█'};
  // A level that is not a number reads as silence.
  const float clamped = level > 0.0001F ? level : 0.0001F;
  const float x = (20.0F * std::log10(clamped) + 60.0F) / 60.0F;
  const long steps = x < 1.0F ? std::lround(std::max(x, 0.0F) * 8.0F) : 8;
  return QString(QChar(glyphs[static_cast<size_t>(std::clamp(steps, 0L, 7L))]));
}

QString formatClock(double secs) {
  if (!std::isfinite(secs) || secs < 0.0) return QStringLiteral("0:00");
  const auto whole = static_cast<long long>(secs);
  return QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
}

QString elapsedShort(double secs) {
  if (!(secs >= 1.0)) return QStringLiteral("0s");
  if (secs < 10.0) return QString::asprintf("%.1fs", secs);
  return QString::number(std::floor(secs), 'f', 0) + QLatin1Char('s');
}

}  // namespace minutari::app
