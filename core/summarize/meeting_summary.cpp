#include "core/summarize/meeting_summary.hpp"

#include "core/db/db.hpp"
#include "core/log.hpp"
#include "core/settings.hpp"
#include "core/summarize/completion.hpp"
#include "core/summarize/selection.hpp"
#include "core/summarize/topic_rename.hpp"
#include "core/summarize/transcript.hpp"
#include "core/text.hpp"

#include <algorithm>
#include <cmath>

namespace minutari::summarize {
namespace {

constexpr std::string_view log_target = "minutari_core::summarize";

// The back end's own fraction placed after the reading and the transcript.
ProgressCallback backend_progress(const ProgressCallback& progress) {
  return [progress](float fraction) {
    const float unit = std::isnan(fraction) ? 0.0F : std::clamp(fraction, 0.0F, 1.0F);
    report(progress, 0.1F + 0.85F * unit);
  };
}

Result<SummaryResult> summarize_locally(std::string_view transcript, const ProgressCallback& progress) {
  SummaryResult result;
  const auto summarized = on_first_local_model([&](LocalSummarizer& local) -> Status {
    auto made = local.summarize(transcript, progress);
    if (!made) return std::unexpected(std::move(made.error()));
    result = std::move(*made);
    return {};
  });
  if (!summarized) return std::unexpected(Error(summarized.error()).context(service_name(settings::current())));
  return result;
}

Result<SummaryResult> summarize_with(const settings::Settings& chosen, std::string_view transcript,
                                     const ProgressCallback& progress) {
  if (chosen.summary_backend == settings::SummaryBackend::local) return summarize_locally(transcript, progress);
  auto summarizer = make_summarizer(chosen);
  if (!summarizer) return std::unexpected(std::move(summarizer.error()));
  return in_context((*summarizer)->summarize(transcript, progress), service_name(chosen));
}

// A reply that gave no summary must not erase the one the user already has.
Status refuse_to_erase_summary(db::Db& database, std::string_view meeting_id, const SummaryResult& result) {
  if (!text::trim_white_space(result.summary).empty()) return {};
  MINUTARI_TRY_CTX(meeting, database.get_meeting(meeting_id), "read meeting for summary");
  if (!meeting || !meeting->summary || text::trim_white_space(*meeting->summary).empty()) return {};
  return fail("the model's reply held no summary; the earlier summary is kept");
}

void title_if_untitled(db::Db& database, std::string_view meeting_id, const std::string& title) {
  if (title.empty()) return;
  const auto set = database.set_meeting_title_if_empty(meeting_id, title);
  if (!set) {
    MINUTARI_LOG_WARN("set_meeting_title_if_empty: {}", set.error().text());
    return;
  }
  if (!*set) return;
  MINUTARI_LOG_INFO("auto-titled meeting={}: {:?}", meeting_id, title);
  if (auto renamed = rename_recording_with_topic(meeting_id, title); !renamed) {
    MINUTARI_LOG_WARN("append topic to recording filename: {}", renamed.error().text());
  }
}

Status replace_action_points(db::Db& database, std::string_view meeting_id, const std::vector<ActionPoint>& points) {
  if (auto cleared = database.clear_action_points_for_meeting(meeting_id); !cleared) {
    return std::unexpected(std::move(cleared.error()).context("clear previous action points"));
  }
  for (const auto& point : points) {
    const auto assignee = point.assignee ? std::optional<std::string_view>(*point.assignee) : std::nullopt;
    if (auto inserted = database.insert_action_point(meeting_id, point.text, assignee); !inserted) {
      return std::unexpected(std::move(inserted.error()).context("insert action point"));
    }
  }
  return {};
}

}  // namespace

Result<SummaryResult> summarize_meeting(std::string_view meeting_id, const ProgressCallback& progress) {
  const auto chosen = settings::current();
  if (chosen.summary_backend == settings::SummaryBackend::disabled) {
    return fail("summarization is disabled in settings");
  }
  db::Db* database = db::try_db();
  if (database == nullptr) return fail("db unavailable");
  MINUTARI_TRY_CTX(segments, database->list_segments(meeting_id), "list segments for summary");
  if (segments.empty()) return fail("meeting has no segments to summarize");

  report(progress, 0.05F);
  const std::string transcript = prompt::format_transcript(segments);
  report(progress, 0.1F);

  auto summarized = summarize_with(chosen, transcript, backend_progress(progress));
  if (!summarized) return std::unexpected(std::move(summarized.error()));
  const SummaryResult& result = *summarized;
  if (auto kept = refuse_to_erase_summary(*database, meeting_id, result); !kept) {
    return std::unexpected(std::move(kept.error()));
  }
  if (auto stored = database->set_meeting_summary(meeting_id, result.summary, result.source); !stored) {
    return std::unexpected(std::move(stored.error()).context("set meeting summary"));
  }
  title_if_untitled(*database, meeting_id, result.title);
  if (auto replaced = replace_action_points(*database, meeting_id, result.action_points); !replaced) {
    return std::unexpected(std::move(replaced.error()));
  }
  MINUTARI_LOG_INFO("summary stored: meeting={} source={} ap_count={} title={:?}", meeting_id, result.source,
                    result.action_points.size(), result.title);
  return summarized;
}

}  // namespace minutari::summarize
