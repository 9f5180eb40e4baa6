#include "core/transcribe/queue.hpp"

#include "core/text.hpp"

#include <algorithm>

namespace minutari::transcribe {

std::string summary_entry(std::string_view meeting_id) {
  std::string entry(summary_prefix);
  entry += ' ';
  entry += meeting_id;
  return entry;
}

Job parse_entry(std::string entry) {
  if (!entry.starts_with(summary_prefix)) return {.meeting_id = std::move(entry)};
  std::string_view rest = entry;
  while (rest.starts_with(summary_prefix)) rest.remove_prefix(summary_prefix.size());
  return {.meeting_id = text::trim_white_space(rest), .summary_only = true};
}

bool JobQueue::contains_locked(std::string_view meeting_id) const {
  if (running_ == meeting_id) return true;
  const auto summary = summary_entry(meeting_id);
  return std::ranges::any_of(waiting_, [&](const std::string& e) { return e == meeting_id || e == summary; });
}

bool JobQueue::contains(std::string_view meeting_id) {
  std::lock_guard lock(mutex_);
  return contains_locked(meeting_id);
}

std::optional<std::size_t> JobQueue::add_unless_present(std::string entry, std::string_view meeting_id,
                                                        const std::function<void()>& on_added) {
  std::lock_guard lock(mutex_);
  if (contains_locked(meeting_id)) return std::nullopt;
  if (on_added) on_added();
  waiting_.push_back(std::move(entry));
  added_.notify_one();
  return waiting_.size();
}

Job JobQueue::take() {
  std::unique_lock lock(mutex_);
  added_.wait(lock, [this] { return !waiting_.empty(); });
  auto job = parse_entry(std::move(waiting_.front()));
  waiting_.pop_front();
  running_ = job.meeting_id;
  job.jobs = jobs_;
  return job;
}

void JobQueue::end_running() {
  std::lock_guard lock(mutex_);
  running_.reset();
}

std::size_t JobQueue::depth() {
  std::lock_guard lock(mutex_);
  return waiting_.size();
}

Jobs JobQueue::jobs() {
  std::lock_guard lock(mutex_);
  return jobs_;
}

void JobQueue::set_jobs(Jobs jobs) {
  std::lock_guard lock(mutex_);
  jobs_ = std::move(jobs);
}

}  // namespace minutari::transcribe
