#include "bridge/convert.hpp"

#include <fmt/format.h>

namespace minutari::bridge {

namespace {

std::string or_empty(std::optional<std::string>&& text) { return text ? std::move(*text) : std::string(); }

// The segment a search hit found; full-text and semantic hits carry it alike.
template <class Record, class Hit>
void fill_segment_of(Record& out, Hit&& hit) {
  out.meeting_id = std::move(hit.meeting_id);
  out.segment_id = hit.segment_id;
  out.start_ms = hit.start_ms;
  out.end_ms = hit.end_ms;
  out.speaker = or_empty(std::move(hit.speaker));
  out.text = std::move(hit.text);
}

// Meeting folders and bookmark folders are rows of the same shape.
template <class Record>
void fill_folder(Record& out, db::FolderRow&& row) {
  out.id = row.id;
  out.name = std::move(row.name);
  out.parent_id = row.parent_id.value_or(0);
}

}  // namespace

void fill(CoreString& out, std::string&& text) { out.bytes = lossy_utf8(std::move(text)); }

void fill(float& out, float&& value) { out = value; }

void fill(MeetingFfi& out, db::MeetingRow&& row) {
  out.id = std::move(row.id);
  out.started_at = row.started_at;
  out.ended_at = row.ended_at.value_or(0);
  out.app_bundle_id = or_empty(std::move(row.app_bundle_id));
  out.app_name = or_empty(std::move(row.app_name));
  out.title = or_empty(std::move(row.title));
  out.mic_path = std::move(row.mic_path);
  out.sys_path = std::move(row.sys_path);
  out.status = std::move(row.status);
  out.summary = or_empty(std::move(row.summary));
  out.summary_source = or_empty(std::move(row.summary_source));
  out.error = or_empty(std::move(row.error));
  out.window_path = or_empty(std::move(row.window_path));
}

void fill(MeetingSearchHitFfi& out, db::MeetingSearchHit&& hit) {
  fill(out.meeting, std::move(hit.meeting));
  out.matched_title = hit.matched_title;
  out.matched_summary = hit.matched_summary;
  out.matched_speakers = fmt::format("{}", fmt::join(hit.matched_speakers, ","));
}

void fill(SegmentFfi& out, db::SegmentRow&& row) {
  out.id = row.id;
  out.meeting_id = std::move(row.meeting_id);
  out.start_ms = row.start_ms;
  out.end_ms = row.end_ms;
  out.speaker = or_empty(std::move(row.speaker));
  out.text = std::move(row.text);
}

void fill(SearchHitFfi& out, db::SegmentSearchHit&& hit) {
  fill_segment_of(out, std::move(hit));
  out.snippet = std::move(hit.snippet);
}

void fill(SemanticHitFfi& out, db::SemanticSearchHit&& hit) {
  fill_segment_of(out, std::move(hit));
  out.score = hit.score;
}

void fill(TextMarkFfi& out, db::TextSpan&& span) {
  out.start = span.start;
  out.end = span.end;
}

void fill(SegmentMarkFfi& out, interface::SegmentMark&& mark) {
  out.segment_id = mark.segment_id;
  out.start = mark.span.start;
  out.end = mark.span.end;
}

void fill(BookmarkFfi& out, db::BookmarkRow&& row) {
  out.id = row.id;
  out.meeting_id = std::move(row.meeting_id);
  out.segment_id = row.segment_id.value_or(-1);
  out.start_ms = row.start_ms;
  out.char_start = row.char_start.value_or(-1);
  out.char_end = row.char_end.value_or(-1);
  out.speaker = or_empty(std::move(row.speaker));
  out.quote = std::move(row.quote);
  out.note = or_empty(std::move(row.note));
  out.folder_id = row.folder_id.value_or(0);
  out.created_at = row.created_at;
  out.meeting_title = or_empty(std::move(row.meeting_title));
}

void fill(BookmarkFolderFfi& out, db::FolderRow&& row) { fill_folder(out, std::move(row)); }

void fill(FolderFfi& out, db::FolderRow&& row) { fill_folder(out, std::move(row)); }

void fill(FolderCountFfi& out, db::FolderCount&& count) {
  out.folder_id = count.folder_id.value_or(0);
  out.count = count.count;
}

void fill(TagFfi& out, db::TagRow&& row) {
  out.id = row.id;
  out.name = std::move(row.name);
}

void fill(TagCountFfi& out, db::TagCount&& count) {
  out.tag_id = count.tag_id;
  out.count = count.count;
}

void fill(SpeakerCountFfi& out, db::SpeakerCount&& count) {
  out.speaker = std::move(count.label);
  out.meeting_count = count.meetings;
}

void fill(SpeakerColorFfi& out, db::SpeakerColorRow&& row) {
  out.name = std::move(row.name);
  out.color_hex = std::move(row.color_hex);
}

void fill(ActionPointFfi& out, db::ActionPointRow&& row) {
  out.id = row.id;
  out.meeting_id = std::move(row.meeting_id);
  out.text = std::move(row.text);
  out.assignee = or_empty(std::move(row.assignee));
  out.done = row.done;
  out.reminder_id = or_empty(std::move(row.reminder_id));
}

void fill(SpeakerSuggestionFfi& out, db::SpeakerSuggestionRow&& row) {
  out.id = row.id;
  out.meeting_id = std::move(row.meeting_id);
  out.old_label = std::move(row.old_label);
  out.suggested_name = std::move(row.suggested_name);
  out.confidence = static_cast<float>(row.confidence);
  out.evidence = or_empty(std::move(row.evidence));
}

void fill(CategorySuggestionFfi& out, db::CategorySuggestionRow&& row) {
  out.id = row.id;
  out.meeting_id = std::move(row.meeting_id);
  out.kind = std::move(row.kind);
  out.target_id = row.target_id;
  out.target_name = std::move(row.target_name);
  out.confidence = static_cast<float>(row.confidence);
}

void fill(MeetingAppFfi& out, db::MeetingAppRow&& row) {
  out.bundle_id = std::move(row.bundle_id);
  out.name = std::move(row.name);
  out.enabled = row.enabled;
  out.auto_record = row.auto_record;
}

void fill(RecordingHandleFfi& out, recording::RecordingHandle&& handle) {
  out.id = std::move(handle.id);
  out.mic_path = handle.mic_path.native();
  out.sys_path = handle.sys_path.native();
}

void fill(RecordingSnapshotFfi& out, recording::RecordingSnapshot&& snapshot) {
  out.id = std::move(snapshot.id);
  out.status = static_cast<uint8_t>(snapshot.status);
  out.duration_secs = snapshot.duration_secs;
  out.mic_level = snapshot.mic_level;
  out.sys_level = snapshot.sys_level;
  out.mic_path = snapshot.mic_path.native();
  out.sys_path = snapshot.sys_path.native();
  out.error_message = std::move(snapshot.error_message);
  out.mic_lost = snapshot.mic_loss.has_value();
  out.mic_replacement = snapshot.mic_loss ? std::move(snapshot.mic_loss->replacement) : std::string();
}

void fill(TrackStepFfi& out, capture::TrackClock::Step&& step) {
  out.kind = static_cast<uint8_t>(step.kind);
  out.frames = step.frames;
}

void fill(MissedStretchFfi& out, recording::MissedStretch&& stretch) {
  out.from_ms = stretch.from.count();
  out.length_ms = stretch.length.count();
}

void fill(SavedTracksFfi& out, interface::SavedTracks&& tracks) {
  out.outcome = CoreResult{lossy_utf8(std::move(tracks.outcome.message)), tracks.outcome.ok};
  out.mic_path = std::move(tracks.mic_path);
  out.sys_path = std::move(tracks.sys_path);
}

void fill(DiskUsageStatsFfi& out, interface::DiskUsageStats&& stats) {
  out.audio_bytes = stats.audio_bytes;
  out.video_bytes = stats.video_bytes;
  out.db_bytes = stats.db_bytes;
  out.call_count = stats.call_count;
}

void fill(SettingsFfi& out, settings::Settings&& stored) {
  out.summary_backend = static_cast<uint8_t>(stored.summary_backend);
  out.anthropic_model = std::move(stored.anthropic_model);
  out.openai_model = std::move(stored.openai_model);
  out.whisper_model = static_cast<uint8_t>(stored.whisper_model);
  out.transcription_backend = static_cast<uint8_t>(stored.transcription_backend);
  out.openai_transcribe_model = std::move(stored.openai_transcribe_model);
  out.diarization_backend = static_cast<uint8_t>(stored.diarization_backend);
  out.qwen_model = static_cast<uint8_t>(stored.qwen_model);
  out.local_server_url = std::move(stored.local_server_url);
  out.local_server_model = std::move(stored.local_server_model);
  out.diarization_model = static_cast<uint8_t>(stored.diarization_model);
  out.summary_prompt = std::move(stored.summary_prompt);
  out.speaker_id_prompt = std::move(stored.speaker_id_prompt);
  out.category_prompt = std::move(stored.category_prompt);
}

CoreResult* hand_over(interface::CoreResult&& result) {
  return issue(CoreResult{lossy_utf8(std::move(result.message)), result.ok});
}

CoreString* hand_over(std::string&& text) { return new_text(lossy_utf8(std::move(text))); }

CoreString* hand_over(std::optional<std::string>&& text) {
  if (!text) return nullptr;
  return hand_over(std::move(*text));
}

CoreResult* hand_over_path(interface::CoreResult&& result) {
  if (!result.ok) return hand_over(std::move(result));
  return issue(CoreResult{std::move(result.message), true});
}

CoreString* hand_over_path(std::string&& path) { return new_text(std::move(path)); }

CoreString* hand_over_path(std::optional<std::string>&& path) {
  if (!path) return nullptr;
  return hand_over_path(std::move(*path));
}

}  // namespace minutari::bridge
