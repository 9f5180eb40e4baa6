#include "core/log.hpp"
#include "core/summarize/placeholder.hpp"
#include "core/summarize/video_names.hpp"
#include "core/text.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace minutari::summarize::video_names {
namespace {

constexpr std::string_view log_target = "minutari_core::summarize::video_names";

std::vector<DiarSeg> labelled_spans(std::span<const db::SegmentRow> segments) {
  std::vector<DiarSeg> spans;
  for (const auto& segment : segments) {
    if (!segment.speaker) continue;
    spans.push_back(DiarSeg{*segment.speaker, static_cast<double>(segment.start_ms) / 1000.0,
                            static_cast<double>(segment.end_ms) / 1000.0});
  }
  return spans;
}

// Names come from text recognition: quoted and escaped, so one line of the log stays one line.
std::string roster_text(std::span<const RosterEntry> roster) {
  std::string listed;
  for (const auto& entry : roster) {
    if (!listed.empty()) listed += ", ";
    listed += fmt::format("{:?}×{}", entry.name, entry.count);
  }
  return "[" + listed + "]";
}

// The attributions that may rename: to a placeholder label, with a name that no other placeholder is
// given (two voices cannot be one person), and clear enough.
std::vector<Attribution> renames_of(std::span<const Attribution> attributions) {
  std::vector<Attribution> taken;
  for (const auto& attribution : attributions) {
    if (is_placeholder_label(attribution.speaker) && !text::trim_white_space(attribution.name).empty()) {
      taken.push_back(attribution);
    }
  }
  std::vector<Attribution> renames;
  for (const auto& attribution : taken) {
    if (attribution.confidence >= 0.8 && std::ranges::count(taken, attribution.name, &Attribution::name) == 1) {
      renames.push_back(attribution);
    }
  }
  return renames;
}

}  // namespace

Result<unsigned> attribute_speakers_from_video(db::Db* database, std::string_view meeting_id, std::string_view json) {
  MINUTARI_TRY_CTX(samples, parse_samples(json), "parse video frame samples");
  if (database == nullptr) return fail("db unavailable");
  MINUTARI_TRY_CTX(segments, database->list_segments(meeting_id), "list segments for video attribution");
  if (segments.empty()) return 0u;

  const auto spans = labelled_spans(segments);
  const VideoResult result = attribute(samples, spans);
  MINUTARI_LOG_INFO("video attribution: meeting={} roster={} attributions={}", meeting_id,
                    roster_text(result.roster), result.attributions.size());

  std::vector<db::Participant> participants;
  for (const auto& entry : result.roster) participants.push_back(db::Participant{entry.name, entry.count});
  if (auto stored = database->replace_meeting_participants(meeting_id, participants); !stored) {
    MINUTARI_LOG_WARN("video participants of {} not stored: {}", meeting_id, stored.error().text());
  }

  unsigned renamed = 0;
  for (const auto& rename : renames_of(result.attributions)) {
    if (auto done = database->rename_speaker(meeting_id, rename.speaker, rename.name); !done) {
      MINUTARI_LOG_WARN("video rename {} → {:?} failed: {}", rename.speaker, rename.name, done.error().text());
      continue;
    }
    ++renamed;
    MINUTARI_LOG_INFO("video-named {} → {:?} ({:.2f})", rename.speaker, rename.name, rename.confidence);
  }
  return renamed;
}

Result<unsigned> attribute_speakers_from_video(std::string_view meeting_id, std::string_view json) {
  return attribute_speakers_from_video(db::try_db(), meeting_id, json);
}

}  // namespace minutari::summarize::video_names
