#include "core/db/db.hpp"
#include "core/db/meeting_reader.hpp"

namespace minutari::db {

namespace {

Result<PendingJob> read_pending_job(const sqlite::Statement& row) {
  PendingJob job;
  if (auto read = row.read(job.seq, job.meeting_id, job.kind); !read) return std::unexpected(std::move(read.error()));
  return job;
}

Result<FollowUpFailure> read_follow_up_failure(const sqlite::Statement& row) {
  FollowUpFailure failure;
  if (auto read = row.read(failure.operation, failure.message); !read) return std::unexpected(std::move(read.error()));
  return failure;
}

Result<MeetingNotes> read_notes(const sqlite::Statement& row) {
  MeetingNotes notes;
  if (auto read = row.read(notes.recovery_note, notes.transcribe_error); !read)
    return std::unexpected(std::move(read.error()));
  return notes;
}

}  // namespace

Result<std::vector<std::string>> Db::unfinished_meeting_ids() {
  return locked("select unfinished meetings", [](sqlite::Connection& c) {
    return c.query(
        "SELECT id FROM meetings WHERE " +
            status_in("status", {"'preparing'", "'recording'", "'stopping'", "'finalizing'"}) +
            " ORDER BY started_at, id",
        sqlite::first_column<std::string>);
  });
}

Result<MeetingNotes> Db::meeting_notes(std::string_view meeting_id) {
  return locked("read meeting notes", [&](sqlite::Connection& c) -> Result<MeetingNotes> {
    auto notes = c.query_optional("SELECT recovery_note, transcribe_error FROM meeting_notes WHERE meeting_id = ?1",
                                  read_notes, meeting_id);
    if (!notes) return std::unexpected(std::move(notes.error()));
    return notes->value_or(MeetingNotes{});
  });
}

Status Db::set_recovery_note(std::string_view meeting_id, std::string_view note) {
  return locked("set recovery note", [&](sqlite::Connection& c) {
    return c.execute(
        "INSERT INTO meeting_notes (meeting_id, recovery_note) VALUES (?1, ?2) "
        "ON CONFLICT (meeting_id) DO UPDATE SET recovery_note = excluded.recovery_note",
        meeting_id, note);
  });
}

Status Db::add_recording_note(std::string_view meeting_id, std::string_view note) {
  return locked("add recording note", [&](sqlite::Connection& c) {
    return c.execute(
        "INSERT INTO meeting_notes (meeting_id, recovery_note) SELECT ?1, ?2 WHERE EXISTS "
        "(SELECT 1 FROM meetings WHERE id = ?1) "
        "ON CONFLICT (meeting_id) DO UPDATE SET recovery_note = "
        "CASE WHEN coalesce(recovery_note, '') = '' THEN excluded.recovery_note "
        "ELSE recovery_note || char(10) || excluded.recovery_note END",
        meeting_id, note);
  });
}

Status Db::replace_recording_note(std::string_view meeting_id, std::string_view earlier, std::string_view note) {
  auto replaced = locked("replace recording note", [&](sqlite::Connection& c) {
    // Lines are matched whole: each between the newlines put around the notes.
    return c.execute_changes(
        "UPDATE meeting_notes SET recovery_note = (SELECT substr(lines, 2, length(lines) - 2) FROM (SELECT "
        "replace(char(10) || recovery_note || char(10), char(10) || ?2 || char(10), char(10) || ?3 || char(10)) AS lines)) "
        "WHERE meeting_id = ?1 AND instr(char(10) || recovery_note || char(10), char(10) || ?2 || char(10)) > 0",
        meeting_id, earlier, note);
  });
  if (!replaced) return std::unexpected(std::move(replaced.error()));
  return *replaced > 0 ? Status{} : add_recording_note(meeting_id, note);
}

Status Db::set_transcribe_error(std::string_view meeting_id, std::optional<std::string_view> error) {
  return locked("set transcription error", [&](sqlite::Connection& c) {
    return c.execute(
        "INSERT INTO meeting_notes (meeting_id, transcribe_error) SELECT ?1, ?2 WHERE EXISTS "
        "(SELECT 1 FROM meetings WHERE id = ?1) "
        "ON CONFLICT (meeting_id) DO UPDATE SET transcribe_error = excluded.transcribe_error",
        meeting_id, error);
  });
}

Status Db::set_follow_up_failure(std::string_view meeting_id, std::string_view operation,
                                 std::optional<std::string_view> message) {
  return locked("set follow-up failure", [&](sqlite::Connection& c) {
    if (!message) {
      return c.execute("DELETE FROM follow_up_failures WHERE meeting_id = ?1 AND operation = ?2", meeting_id, operation);
    }
    return c.execute(
        "INSERT INTO follow_up_failures (meeting_id, operation, message) SELECT ?1, ?2, ?3 WHERE EXISTS "
        "(SELECT 1 FROM meetings WHERE id = ?1) "
        "ON CONFLICT (meeting_id, operation) DO UPDATE SET message = excluded.message",
        meeting_id, operation, *message);
  });
}

Result<std::vector<FollowUpFailure>> Db::follow_up_failures(std::string_view meeting_id) {
  return locked("list follow-up failures", [&](sqlite::Connection& c) {
    return c.query("SELECT operation, message FROM follow_up_failures WHERE meeting_id = ?1 ORDER BY rowid",
                   read_follow_up_failure, meeting_id);
  });
}

Status Db::add_pending_job(std::string_view meeting_id, std::string_view kind) {
  return locked("add pending job", [&](sqlite::Connection& c) {
    // Only for meetings that exist: a job queued for an identifier without a row has nothing to resume. A job
    // kept already (stored with its meeting, then queued) keeps its place.
    return c.execute(
        "INSERT INTO pending_jobs (meeting_id, kind) SELECT ?1, ?2 WHERE EXISTS (SELECT 1 FROM meetings WHERE id = ?1) "
        "AND NOT EXISTS (SELECT 1 FROM pending_jobs WHERE meeting_id = ?1 AND kind = ?2)",
        meeting_id, kind);
  });
}

Status Db::remove_pending_job(std::string_view meeting_id, std::string_view kind) {
  return locked("remove pending job", [&](sqlite::Connection& c) {
    return c.execute("DELETE FROM pending_jobs WHERE meeting_id = ?1 AND kind = ?2", meeting_id, kind);
  });
}

Result<std::vector<PendingJob>> Db::pending_jobs() {
  return locked("list pending jobs", [](sqlite::Connection& c) {
    return c.query("SELECT seq, meeting_id, kind FROM pending_jobs ORDER BY seq", read_pending_job);
  });
}

}  // namespace minutari::db
