#include "app/bridge/CoreRecords.h"

namespace minutari::app {

RecordingHandle valueOf(const ffi::RecordingHandleFfiRef& record) {
  return {.id = toQString(record.id()), .micPath = toFilePath(record.mic_path()), .sysPath = toFilePath(record.sys_path())};
}

SavedTracks valueOf(const ffi::SavedTracksFfiRef& record) {
  return {.outcome = {.ok = record.ok(), .message = toQString(record.message())},
          .micPath = toFilePath(record.mic_path()),
          .sysPath = toFilePath(record.sys_path())};
}

RecordingSnapshot valueOf(const ffi::RecordingSnapshotFfiRef& record) {
  return {.micLevel = record.mic_level(),
          .durationSecs = record.duration_secs(),
          .micLost = record.mic_lost(),
          .micReplacement = toQString(record.mic_replacement())};
}

MeetingRecord valueOf(const ffi::MeetingFfiRef& record) {
  return {.id = toQString(record.id()),
          .startedAt = record.started_at(),
          .endedAt = record.ended_at(),
          .appBundleID = toQString(record.app_bundle_id()),
          .appName = toQString(record.app_name()),
          .title = toQString(record.title()),
          .micPath = toFilePath(record.mic_path()),
          .sysPath = toFilePath(record.sys_path()),
          .status = toQString(record.status()),
          .summary = toQString(record.summary()),
          .error = toQString(record.error()),
          .windowPath = toFilePath(record.window_path())};
}

MeetingApp valueOf(const ffi::MeetingAppFfiRef& record) {
  return {.bundleID = toQString(record.bundle_id()),
          .name = toQString(record.name()),
          .enabled = record.enabled(),
          .autoRecord = record.auto_record()};
}

CoreSettings valueOf(const ffi::SettingsFfiRef& record) {
  return {.whisperModel = record.whisper_model(),
          .summaryBackend = record.summary_backend(),
          .qwenModel = record.qwen_model(),
          .anthropicModel = toQString(record.anthropic_model()),
          .openaiModel = toQString(record.openai_model()),
          .localServerModel = toQString(record.local_server_model())};
}

}  // namespace minutari::app
