#pragma once

// The core's records as Qt values, for the fields the application reads.

#include "app/bridge/CoreValues.h"

#include <QString>

#include <cstdint>

namespace minutari::app {

struct RecordingHandle {
  QString id;
  FilePath micPath;
  FilePath sysPath;
};
RecordingHandle valueOf(const ffi::RecordingHandleFfiRef& record);

// A saved recording: `outcome` as for a changing call, and on success its two final tracks.
struct SavedTracks {
  CoreOutcome outcome;
  FilePath micPath;
  FilePath sysPath;
};
SavedTracks valueOf(const ffi::SavedTracksFfiRef& record);

struct RecordingSnapshot {
  float micLevel = 0.0F;
  uint64_t durationSecs = 0;
  // The microphone went away during the recording; the input recorded since, empty while none.
  bool micLost = false;
  QString micReplacement;
};
RecordingSnapshot valueOf(const ffi::RecordingSnapshotFfiRef& record);

struct MeetingRecord {
  QString id;
  int64_t startedAt = 0;
  int64_t endedAt = 0;
  QString appBundleID;
  QString appName;
  QString title;
  FilePath micPath;
  FilePath sysPath;
  QString status;
  QString summary;
  QString error;
  FilePath windowPath;
};
MeetingRecord valueOf(const ffi::MeetingFfiRef& record);

struct MeetingApp {
  QString bundleID;
  QString name;
  bool enabled = false;
  bool autoRecord = false;
  bool operator==(const MeetingApp&) const = default;
};
MeetingApp valueOf(const ffi::MeetingAppFfiRef& record);

struct CoreSettings {
  uint8_t whisperModel = 0;
  uint8_t summaryBackend = 0;
  uint8_t qwenModel = 0;
  QString anthropicModel;
  QString openaiModel;
  QString localServerModel;
};
CoreSettings valueOf(const ffi::SettingsFfiRef& record);

// An owned record or an optional one, released once converted.
template <class Owned>
auto takeRecord(Owned&& record) {
  const Owned owned = std::move(record);
  return valueOf(owned);
}
template <class Owned>
auto takeRecord(std::optional<Owned>&& record) {
  return takeOptional(std::move(record), [](const Owned& owned) { return valueOf(owned); });
}
// A list of records, released once converted.
template <class Element>
auto takeRecords(ffi::CoreVec<Element>&& list) {
  return takeList(std::move(list), [](const auto& view) { return valueOf(view); });
}

}  // namespace minutari::app
