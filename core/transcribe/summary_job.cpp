#include "core/transcribe/summary_job.hpp"

#include "core/db/meeting_work.hpp"
#include "core/log.hpp"
#include "core/summarize/follow_up_failures.hpp"
#include "core/transcribe/state.hpp"

#include <algorithm>
#include <cmath>

namespace minutari::transcribe {
namespace {

constexpr std::string_view log_target = "minutari_core::transcribe::worker";

float unit(float fraction) { return std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f); }

// Maps a call's own fraction onto its band [from, from + width] of the job's progress.
summarize::ProgressCallback band(float from, float width) {
  return [from, width](float fraction) { set_progress(unit(from + width * unit(fraction))); };
}

}  // namespace

Status run_summarize_only(const std::string& meeting_id, const summarize::Services& summaries) {
  set_stage(stage_summary);
  set_progress(0.0f);

  using summarize::keep_follow_up_outcome;
  namespace operation = db::follow_up_operation;

  // The failure already names the service; it is shown as it is in the meeting's Summary box.
  auto summary = summaries.summarize_meeting(meeting_id, band(0.0f, 0.8f));
  keep_follow_up_outcome(meeting_id, operation::summary, summary);
  if (!summary) return std::unexpected(std::move(summary.error()));

  const auto speakers = summaries.identify_speakers(meeting_id, band(0.8f, 0.1f));
  keep_follow_up_outcome(meeting_id, operation::speaker_naming, speakers);
  if (!speakers) {
    MINUTARI_LOG_WARN("speaker id skipped for {}: {}", meeting_id, speakers.error().text());
  } else if (*speakers > 0) {
    MINUTARI_LOG_INFO("speaker id: {} suggestions for {}", *speakers, meeting_id);
  }

  const auto categories = summaries.suggest_categories(meeting_id, band(0.9f, 0.1f));
  keep_follow_up_outcome(meeting_id, operation::categorizing, categories);
  if (!categories) {
    MINUTARI_LOG_WARN("categorize skipped for {}: {}", meeting_id, categories.error().text());
  } else if (*categories > 0) {
    MINUTARI_LOG_INFO("categorize: {} suggestions for {}", *categories, meeting_id);
  }

  set_progress(1.0f);
  return {};
}

}  // namespace minutari::transcribe
