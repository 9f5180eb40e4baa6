#include "core/interface/transcription.hpp"

#include "core/interface/with_db.hpp"
#include "core/summarize/follow_up_failures.hpp"
#include "core/transcribe/pending_work.hpp"
#include "core/transcribe/state.hpp"
#include "core/transcribe/worker.hpp"

namespace minutari::interface {

CoreResult transcribe_meeting(std::string_view meeting_id) {
  return core_result(transcribe::transcribe_meeting(meeting_id));
}

CoreResult library_summarize(std::string_view meeting_id) {
  return core_result(transcribe::summarize_meeting(meeting_id));
}

uint8_t transcribe_stage() { return transcribe::stage(); }

float transcribe_progress() { return transcribe::progress(); }

int64_t transcribe_position_ms() { return static_cast<int64_t>(transcribe::position_ms()); }

int64_t transcribe_track_total_ms() { return static_cast<int64_t>(transcribe::track_total_ms()); }

uint64_t transcribe_queue_depth() { return static_cast<uint64_t>(transcribe::QUEUE().depth()); }

std::optional<std::string> transcribe_current_meeting() { return transcribe::current_meeting(); }

std::string transcribe_current_text() { return transcribe::current_text(); }

std::string transcribe_last_error() { return transcribe::last_error(); }

std::vector<std::string> transcribe_resume_interrupted() { return transcribe::resume_interrupted_work(); }

void transcribe_follow_up_done(std::string_view meeting_id) { transcribe::follow_up_done(meeting_id); }

std::string library_transcribe_error(std::string_view meeting_id) {
  return read_or_empty([&](db::Db& db) { return db.meeting_notes(meeting_id); }).transcribe_error.value_or("");
}

std::string library_follow_up_failure(std::string_view meeting_id, std::string_view operation) {
  return summarize::follow_up_failure_text(meeting_id, operation);
}

std::string library_recovery_note(std::string_view meeting_id) {
  return read_or_empty([&](db::Db& db) { return db.meeting_notes(meeting_id); }).recovery_note.value_or("");
}

}  // namespace minutari::interface
