#pragma once

#include "app/bridge/CoreValues.h"
#include "app/settings/ModelChoices.h"

#include <QString>

namespace minutari::app {

// The settings the user edits: the fourteen values the core keeps in its settings file, and the two API
// keys, which live in the keyring and only in the core's memory.
struct SettingsValues {
  SummaryBackend backend = SummaryBackend::disabled;
  QString anthropicModel = QStringLiteral("claude-haiku-4-5");
  QString anthropicKey;
  QString openaiModel = QStringLiteral("gpt-4o-mini");
  QString openaiKey;
  QString summaryPrompt;
  QString speakerIdPrompt;
  QString categoryPrompt;
  QString localServerURL = QStringLiteral("http://127.0.0.1:1234/v1");
  QString localServerModel;
  WhisperVariantChoice whisperModel = WhisperVariantChoice::turboQ5;
  TranscriptionBackend transcriptionBackend = TranscriptionBackend::local;
  QString openaiTranscribeModel = QStringLiteral("whisper-1");
  DiarizationBackend diarizationBackend = DiarizationBackend::local;
  DiarizationModelChoice diarizationModel = DiarizationModelChoice::resnet293;
  QwenVariantChoice qwenModel = QwenVariantChoice::medium3B;

  bool operator==(const SettingsValues&) const = default;
};

// The core's settings record as values, codes it does not know read as the defaults. The keys are left
// as they are in `keys`.
SettingsValues valuesFromCore(const ffi::SettingsFfiRef& record, const SettingsValues& keys);
// Hands the fourteen values to the core in one call.
CoreOutcome writeValuesToCore(const SettingsValues& values);

}  // namespace minutari::app
