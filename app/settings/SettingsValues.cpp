#include "app/settings/SettingsValues.h"

namespace minutari::app {

namespace {

template <class Choice>
Choice fromCodeOr(uint8_t code, Choice fallback) {
  return choiceFromCode<Choice>(code).value_or(fallback);
}

// Both back-end bytes mean openai at 1 and local at any other value.
template <class Backend>
Backend backendFromCode(uint8_t code) {
  return code == 1 ? Backend::openai : Backend::local;
}

}  // namespace

SettingsValues valuesFromCore(const ffi::SettingsFfiRef& record, const SettingsValues& keys) {
  SettingsValues values = keys;
  values.backend = fromCodeOr(record.summary_backend(), SummaryBackend::disabled);
  values.anthropicModel = toQString(record.anthropic_model());
  values.openaiModel = toQString(record.openai_model());
  values.whisperModel = fromCodeOr(record.whisper_model(), WhisperVariantChoice::turboQ5);
  values.transcriptionBackend = backendFromCode<TranscriptionBackend>(record.transcription_backend());
  values.openaiTranscribeModel = toQString(record.openai_transcribe_model());
  values.diarizationBackend = backendFromCode<DiarizationBackend>(record.diarization_backend());
  values.diarizationModel = fromCodeOr(record.diarization_model(), DiarizationModelChoice::resnet293);
  values.qwenModel = fromCodeOr(record.qwen_model(), QwenVariantChoice::medium3B);
  values.localServerURL = toQString(record.local_server_url());
  values.localServerModel = toQString(record.local_server_model());
  values.summaryPrompt = toQString(record.summary_prompt());
  values.speakerIdPrompt = toQString(record.speaker_id_prompt());
  values.categoryPrompt = toQString(record.category_prompt());
  return values;
}

CoreOutcome writeValuesToCore(const SettingsValues& v) {
  return takeResult(ffi::settings_set(
      codeOf(v.backend), v.anthropicModel.toStdString(), v.openaiModel.toStdString(), codeOf(v.whisperModel),
      codeOf(v.transcriptionBackend), v.openaiTranscribeModel.toStdString(), codeOf(v.diarizationBackend),
      codeOf(v.qwenModel), v.localServerURL.toStdString(), v.localServerModel.toStdString(),
      codeOf(v.diarizationModel), v.summaryPrompt.toStdString(), v.speakerIdPrompt.toStdString(),
      v.categoryPrompt.toStdString()), u"settings_set");
}

}  // namespace minutari::app
