#pragma once

#include "core/error.hpp"
#include "core/summarize/services.hpp"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// The transcription worker's first-in first-out list of waiting jobs.
namespace minutari::transcribe {

// A summary job's entry is this prefix, one space and the meeting identifier; a transcription job's entry is
// the identifier alone.
constexpr std::string_view summary_prefix = "[SUMMARY_ONLY]";
std::string summary_entry(std::string_view meeting_id);

// What the worker runs.
struct Jobs {
  // The body of a transcription job.
  std::function<Status(const std::string& meeting_id)> transcribe;
  // What a summary job calls; also asked whether a local summary model is ready before one is queued.
  std::shared_ptr<const summarize::Services> summaries;
};

struct Job {
  std::string meeting_id;
  bool summary_only = false;
  // The bodies as they were when the job was taken up.
  Jobs jobs;
};

// Reads an entry: a summary job's identifier is what follows every leading repetition of the prefix, trimmed.
Job parse_entry(std::string entry);

class JobQueue {
 public:
  explicit JobQueue(Jobs jobs) : jobs_(std::move(jobs)) {}

  // Whether the meeting waits as either kind of job or its job has been taken up and not yet ended.
  bool contains(std::string_view meeting_id);
  // Appends the entry unless `contains(meeting_id)`, checked in the same hold of the lock so that two callers
  // cannot both pass; `on_added` runs in that hold too, before the worker can take the entry. The number of
  // waiting entries after the append, or nothing when it was refused.
  std::optional<std::size_t> add_unless_present(std::string entry, std::string_view meeting_id,
                                                const std::function<void()>& on_added = {});
  // Blocks until an entry waits, removes the oldest and counts its meeting as running until `end_running`.
  Job take();
  void end_running();
  // Waiting entries; the running job is not one.
  std::size_t depth();

  Jobs jobs();
  void set_jobs(Jobs jobs);

 private:
  bool contains_locked(std::string_view meeting_id) const;

  std::mutex mutex_;
  // Notified once for every entry added; only the worker waits on it.
  std::condition_variable added_;
  std::deque<std::string> waiting_;
  // The meeting of the job taken up last, until its worker has ended it.
  std::optional<std::string> running_;
  Jobs jobs_;
};

// The process's queue, with the pipeline and the summaries as its jobs.
JobQueue& QUEUE();

}  // namespace minutari::transcribe
