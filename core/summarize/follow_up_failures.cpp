#include "core/summarize/follow_up_failures.hpp"

#include "core/db/db.hpp"
#include "core/log.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace minutari::summarize {
namespace {

constexpr std::string_view log_target = "minutari_core::summarize";

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> failure_titles{{
    {db::follow_up_operation::summary, "Summary failed"},
    {db::follow_up_operation::speaker_naming, "Speaker naming failed"},
    {db::follow_up_operation::categorizing, "Category suggestions failed"},
    {db::follow_up_operation::video_names, "Names from video failed"},
}};

std::string_view failure_title(std::string_view operation) {
  const auto found = std::ranges::find(failure_titles, operation, &std::pair<std::string_view, std::string_view>::first);
  return found == failure_titles.end() ? std::string_view("Failed") : found->second;
}

}  // namespace

void keep_follow_up_outcome(std::string_view meeting_id, std::string_view operation, const Error* failure) {
  db::Db* database = db::try_db();
  if (database == nullptr) return;
  std::optional<std::string> message;
  if (failure != nullptr) message = failure->text();
  if (auto kept = database->set_follow_up_failure(meeting_id, operation, message); !kept) {
    MINUTARI_LOG_WARN("{} outcome of {} not kept: {}", operation, meeting_id, kept.error().text());
  }
}

std::string follow_up_failure_text(std::string_view meeting_id, std::string_view operation) {
  db::Db* database = db::try_db();
  if (database == nullptr) return {};
  const auto failures = database->follow_up_failures(meeting_id);
  if (!failures) return {};
  const auto found = std::ranges::find(*failures, operation, &db::FollowUpFailure::operation);
  if (found == failures->end()) return {};
  return std::string(failure_title(operation)) + ": " + found->message;
}

}  // namespace minutari::summarize
