#pragma once

#include "app/recording/TranscriptionOutcomes.h"
#include "app/shell/ControllerState.h"

#include <QColor>
#include <QString>

#include <optional>

namespace minutari::app::ActivityTexts {

// What the library window's status views say about recording and processing.

// "Preparing… 1.2s", "Recording 1:05", "Stopping…", "Saving audio… 50%"; none while nothing is recorded.
std::optional<QString> phaseText(const ControllerState& state);
// "Transcribing your microphone — 37% (+2 in queue)"; none while the worker rests.
std::optional<QString> transcribeText(const ControllerState& state);

struct Symbol {
  QString name;
  QColor colour;
};
std::optional<Symbol> phaseSymbol(Phase phase);

// The processing panel of one meeting.
struct Panel {
  bool saving = false;
  std::optional<float> fraction;
  std::optional<QString> percentText;
  QString title;
  QString icon;
};
Panel processingPanel(const ControllerState& state, const QString& meetingID);

// Re-runs wait while the worker is busy with any meeting.
bool regenerateEnabled(TranscribeStage stage);

// Why a meeting has no transcript, and whether a Retry is offered.
struct TranscriptNote {
  QString text;
  // The technical chain behind a failure; empty when there is none.
  QString details;
  bool offersRetry = false;

  bool operator==(const TranscriptNote&) const = default;
};
struct TranscriptFacts {
  bool processing = false;
  // The meeting's stored status, and its stored error: the recording's when that failed, else the last
  // transcription's.
  QString status;
  QString error;
  // What became of its transcription in this run.
  std::optional<TranscriptionOutcomes::Outcome> outcome;
};
TranscriptNote transcriptNote(const TranscriptFacts& facts);

}  // namespace minutari::app::ActivityTexts
