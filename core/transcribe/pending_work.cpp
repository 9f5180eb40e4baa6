#include "core/transcribe/pending_work.hpp"

#include "core/db/db.hpp"
#include "core/log.hpp"
#include "core/transcribe/model_wait.hpp"
#include "core/transcribe/worker.hpp"

namespace minutari::transcribe {

namespace {

constexpr std::string_view log_target = "minutari_core::transcribe::pending";

std::string_view kind_of(bool summary_only) {
  return summary_only ? db::pending_kind::summary : db::pending_kind::transcribe;
}

void log_failure(const Status& status) {
  if (!status) MINUTARI_LOG_WARN("pending work not kept: {}", status.error().text());
}

// The meeting's stored transcription failure: set, or cleared with none.
void store_transcribe_error(db::Db& db, std::string_view meeting_id, std::optional<std::string_view> error) {
  log_failure(db.set_transcribe_error(meeting_id, error));
}

}  // namespace

void remember_job(std::string_view meeting_id, bool summary_only) {
  db::Db* db = db::try_db();
  if (db == nullptr) return;
  log_failure(db->all_or_nothing([&]() -> Status {
    if (auto added = db->add_pending_job(meeting_id, kind_of(summary_only)); !added) return added;
    // A queued transcription no longer waits for its model.
    if (summary_only) return {};
    return db->remove_pending_job(meeting_id, db::pending_kind::model_wait);
  }));
}

void job_ended(const Job& job, const Status& outcome, bool waits_for_model) {
  db::Db* db = db::try_db();
  if (db == nullptr) return;
  log_failure(db->all_or_nothing([&]() -> Status {
    if (auto removed = db->remove_pending_job(job.meeting_id, kind_of(job.summary_only)); !removed) return removed;
    if (job.summary_only) return {};
    if (!outcome) {
      if (auto stored = db->set_transcribe_error(job.meeting_id, outcome.error().text()); !stored) return stored;
      if (!waits_for_model) return {};
      return db->add_pending_job(job.meeting_id, db::pending_kind::model_wait);
    }
    if (auto cleared = db->set_transcribe_error(job.meeting_id, std::nullopt); !cleared) return cleared;
    return db->add_pending_job(job.meeting_id, db::pending_kind::follow_up);
  }));
}

void follow_up_done(std::string_view meeting_id) {
  if (db::Db* db = db::try_db()) log_failure(db->remove_pending_job(meeting_id, db::pending_kind::follow_up));
}

std::vector<std::string> resume_interrupted_work() {
  std::vector<std::string> follow_ups;
  db::Db* db = db::try_db();
  if (db == nullptr) return follow_ups;
  auto jobs = db->pending_jobs();
  if (!jobs) {
    MINUTARI_LOG_WARN("interrupted work not resumed: {}", jobs.error().text());
    return follow_ups;
  }
  for (const auto& job : *jobs) {
    if (job.kind == db::pending_kind::follow_up) {
      follow_ups.push_back(job.meeting_id);
      continue;
    }
    // Still without its model, it waits on, its row kept until the model brings it back; else it is
    // queued again as an interrupted transcription is.
    if (job.kind == db::pending_kind::model_wait && model_missing()) {
      wait_for_model(job.meeting_id);
      continue;
    }
    // Queued again at the end of the list, in the order of the earlier run.
    log_failure(db->remove_pending_job(job.meeting_id, job.kind));
    const bool summary = job.kind == db::pending_kind::summary;
    const Status queued = summary ? summarize_meeting(job.meeting_id) : transcribe_meeting(job.meeting_id);
    if (queued) {
      MINUTARI_LOG_INFO("resumed interrupted {}: meeting={}", job.kind, job.meeting_id);
    } else {
      MINUTARI_LOG_WARN("interrupted {} of {} not resumed: {}", job.kind, job.meeting_id, queued.error().text());
      if (!summary) store_transcribe_error(*db, job.meeting_id, queued.error().text());
    }
  }
  return follow_ups;
}

}  // namespace minutari::transcribe
