#include "app/shell/ActivityTexts.h"

#include "app/recording/ProcessingTexts.h"
#include "app/shell/ShellColours.h"
#include "app/shell/TrayAppearance.h"
#include "app/support/FailureWords.h"

namespace minutari::app::ActivityTexts {

namespace {

bool hasNoPercentage(TranscribeStage stage) {
  return stage == TranscribeStage::writingDb || stage == TranscribeStage::diarizing;
}

QString stageIcon(TranscribeStage stage) {
  switch (stage) {
    case TranscribeStage::downloadingModel: return QStringLiteral("arrow.down.circle");
    case TranscribeStage::decoding: return QStringLiteral("waveform");
    case TranscribeStage::transcribingMic:
    case TranscribeStage::transcribingSys: return QStringLiteral("text.bubble");
    case TranscribeStage::writingDb: return QStringLiteral("tray.and.arrow.down");
    case TranscribeStage::summarizing: return QStringLiteral("sparkles");
    case TranscribeStage::diarizing: return QStringLiteral("person.2.wave.2");
    case TranscribeStage::idle:
    case TranscribeStage::done:
    case TranscribeStage::failed: break;
  }
  return QStringLiteral("gearshape");
}

}  // namespace

std::optional<QString> phaseText(const ControllerState& state) {
  switch (state.phase) {
    case Phase::preparing: return QString::asprintf("Preparing… %.1fs", state.elapsedSinceStartSecs);
    case Phase::recording: return QStringLiteral("Recording ") + formatClock(static_cast<double>(state.durationSecs));
    case Phase::stopping: return QStringLiteral("Stopping…");
    case Phase::finalizing: return QStringLiteral("Saving audio… ") + ProcessingTexts::percent(state.saveProgress);
    case Phase::idle:
    case Phase::done:
    case Phase::failed: break;
  }
  return std::nullopt;
}

std::optional<QString> transcribeText(const ControllerState& state) {
  if (!state.transcribeStageLabel) return std::nullopt;
  const QString queue = state.transcribeQueueDepth > 0
                            ? QStringLiteral(" (+%1 in queue)").arg(state.transcribeQueueDepth)
                            : QString();
  if (hasNoPercentage(state.transcribeStage)) return *state.transcribeStageLabel + QStringLiteral("…") + queue;
  return *state.transcribeStageLabel + QStringLiteral(" — ") + ProcessingTexts::percent(state.transcribeProgress) + queue;
}

std::optional<Symbol> phaseSymbol(Phase phase) {
  switch (phase) {
    case Phase::preparing: return Symbol{QStringLiteral("hourglass"), ShellColours::orange()};
    case Phase::recording: return Symbol{QStringLiteral("record.circle.fill"), ShellColours::red()};
    case Phase::stopping: return Symbol{QStringLiteral("stop.circle"), ShellColours::yellow()};
    case Phase::finalizing: return Symbol{QStringLiteral("square.and.arrow.down.fill"), ShellColours::yellow()};
    case Phase::idle:
    case Phase::done:
    case Phase::failed: break;
  }
  return std::nullopt;
}

Panel processingPanel(const ControllerState& state, const QString& meetingID) {
  Panel panel;
  panel.saving = state.recordingId == meetingID && (state.phase == Phase::stopping || state.phase == Phase::finalizing);
  if (panel.saving) panel.fraction = state.saveProgress;
  else if (!hasNoPercentage(state.transcribeStage)) panel.fraction = state.transcribeProgress;
  if (panel.fraction) panel.percentText = ProcessingTexts::percent(*panel.fraction);
  panel.title = panel.saving ? QStringLiteral("Saving audio…")
                             : state.transcribeStageLabel.value_or(QStringLiteral("Processing…"));
  panel.icon = panel.saving ? QStringLiteral("square.and.arrow.down.fill") : stageIcon(state.transcribeStage);
  return panel;
}

bool regenerateEnabled(TranscribeStage stage) { return !isRunningStage(stage); }

TranscriptNote transcriptNote(const TranscriptFacts& facts) {
  using Kind = TranscriptionOutcomes::Kind;
  if (facts.processing) return {QStringLiteral("Transcript will appear here as it's generated…")};
  if (facts.status == QStringLiteral("failed")) {
    return {facts.error.isEmpty() ? QStringLiteral("No transcript — the recording failed.")
                                  : QStringLiteral("No transcript — the recording failed: ") + facts.error};
  }
  if (facts.status != QStringLiteral("done"))
    return {QStringLiteral("Not transcribed yet — the transcript follows once the recording is saved.")};
  if (facts.outcome && facts.outcome->kind == Kind::queued) return {QStringLiteral("Not transcribed yet — waiting in the queue…")};
  // A failure of this run, else the one stored with the meeting.
  const QString failure = facts.outcome ? facts.outcome->reason : facts.error;
  if (facts.outcome ? facts.outcome->kind == Kind::failed : !facts.error.isEmpty()) {
    const FailureWords::Plain plain = FailureWords::plain(failure.isEmpty() ? QStringLiteral("unknown error") : failure);
    return {plain.sentence(QStringLiteral("Transcription failed")), plain.reason == failure ? QString() : failure, true};
  }
  return {QStringLiteral("No transcript yet — was the audio silent?")};
}

}  // namespace minutari::app::ActivityTexts
