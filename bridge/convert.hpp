#pragma once

// Core values into interface records. Absent values take the encodings the records document: an empty
// text, -1 for absent segment ids and character offsets, 0 for absent folders and end times; confidences
// are narrowed to single precision.

#include "bridge/handles.hpp"
#include "bridge/lists.hpp"
#include "core/db/db.hpp"
#include "core/interface/core_result.hpp"
#include "core/interface/library.hpp"
#include "core/interface/saved_tracks.hpp"
#include "core/interface/storage.hpp"
#include "core/recording/orchestrator.hpp"
#include "core/settings.hpp"

#include <optional>
#include <string>
#include <vector>

namespace minutari::bridge {

void fill(CoreString& out, std::string&& text);
void fill(float& out, float&& value);
void fill(MeetingFfi& out, db::MeetingRow&& row);
void fill(MeetingSearchHitFfi& out, db::MeetingSearchHit&& hit);
void fill(SegmentFfi& out, db::SegmentRow&& row);
void fill(SearchHitFfi& out, db::SegmentSearchHit&& hit);
void fill(SemanticHitFfi& out, db::SemanticSearchHit&& hit);
void fill(TextMarkFfi& out, db::TextSpan&& span);
void fill(SegmentMarkFfi& out, interface::SegmentMark&& mark);
void fill(BookmarkFfi& out, db::BookmarkRow&& row);
void fill(BookmarkFolderFfi& out, db::FolderRow&& row);
void fill(FolderFfi& out, db::FolderRow&& row);
void fill(FolderCountFfi& out, db::FolderCount&& count);
void fill(TagFfi& out, db::TagRow&& row);
void fill(TagCountFfi& out, db::TagCount&& count);
void fill(SpeakerCountFfi& out, db::SpeakerCount&& count);
void fill(SpeakerColorFfi& out, db::SpeakerColorRow&& row);
void fill(ActionPointFfi& out, db::ActionPointRow&& row);
void fill(SpeakerSuggestionFfi& out, db::SpeakerSuggestionRow&& row);
void fill(CategorySuggestionFfi& out, db::CategorySuggestionRow&& row);
void fill(MeetingAppFfi& out, db::MeetingAppRow&& row);
void fill(RecordingHandleFfi& out, recording::RecordingHandle&& handle);
void fill(RecordingSnapshotFfi& out, recording::RecordingSnapshot&& snapshot);
void fill(TrackStepFfi& out, capture::TrackClock::Step&& step);
void fill(MissedStretchFfi& out, recording::MissedStretch&& stretch);
void fill(SavedTracksFfi& out, interface::SavedTracks&& tracks);
void fill(DiskUsageStatsFfi& out, interface::DiskUsageStats&& stats);
void fill(SettingsFfi& out, settings::Settings&& stored);

CoreResult* hand_over(interface::CoreResult&& result);
CoreString* hand_over(std::string&& text);
// Null for none.
CoreString* hand_over(std::optional<std::string>&& text);
// A path, or a result whose payload is one: its bytes as they are (an error's text is still made UTF-8).
CoreResult* hand_over_path(interface::CoreResult&& result);
CoreString* hand_over_path(std::string&& path);
CoreString* hand_over_path(std::optional<std::string>&& path);

template <class Record, class Value>
Record* hand_over_record(Value&& value) {
  Record record;
  fill(record, std::move(value));
  return issue(std::move(record));
}

template <class Record, class Value>
Record* hand_over_optional(std::optional<Value>&& value) {
  if (!value) return nullptr;
  return hand_over_record<Record>(std::move(*value));
}

template <class List, class Value>
List* hand_over_list(std::vector<Value>&& values) {
  List list;
  list.items.resize(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) fill(list.items[i], std::move(values[i]));
  return issue(std::move(list));
}

}  // namespace minutari::bridge
