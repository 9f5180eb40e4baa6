#include "core/summarize/speakers.hpp"

#include "core/db/db.hpp"
#include "core/log.hpp"
#include "core/settings.hpp"
#include "core/summarize/completion.hpp"
#include "core/summarize/placeholder.hpp"
#include "core/summarize/prompts.hpp"
#include "core/summarize/reply.hpp"
#include "core/summarize/transcript.hpp"
#include "core/text.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

namespace minutari::summarize::speakers {
namespace {

constexpr std::string_view log_target = "minutari_core::summarize::speakers";

constexpr std::size_t slice_budget = 8000;
constexpr uint32_t reply_tokens = 1024;
constexpr double least_confidence = 0.3;
constexpr std::size_t shortest_evidence = 4;

using prompt::ParsedSpeakerSuggestion;
using Segments = std::span<const db::SegmentRow>;

// A line of the plain transcript split at its first ": ".
struct Line {
  std::optional<std::string> speaker;
  std::string_view text;
};

Line split_line(std::string_view line) {
  const auto colon = line.find(": ");
  if (colon == std::string_view::npos) return {.speaker = std::nullopt, .text = line};
  return {.speaker = text::trim_white_space(line.substr(0, colon)), .text = line.substr(colon + 2)};
}

std::vector<Line> split_lines(std::string_view transcript) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start <= transcript.size()) {
    const auto end = std::min(transcript.find('\n', start), transcript.size());
    lines.push_back(split_line(transcript.substr(start, end - start)));
    start = end + 1;
  }
  return lines;
}

bool is_nobody(std::string_view name) {
  return text::equals_ascii_case_insensitive(name, "me") || text::equals_ascii_case_insensitive(name, "other");
}

bool contains_ignoring_ascii_case(std::span<const std::string> names, std::string_view name) {
  return std::ranges::any_of(
      names, [&](const std::string& known) { return text::equals_ascii_case_insensitive(known, name); });
}

std::vector<std::string> placeholder_labels(Segments segments) {
  std::vector<std::string> labels;
  for (const auto& segment : segments) {
    if (segment.speaker && is_placeholder_label(*segment.speaker) &&
        std::ranges::find(labels, *segment.speaker) == labels.end()) {
      labels.push_back(*segment.speaker);
    }
  }
  std::ranges::sort(labels);
  return labels;
}

// Names the transcript already uses for speakers: the user named them, so the model must not hand them out.
std::vector<std::string> known_names(std::span<const Line> lines) {
  std::vector<std::string> names;
  for (const auto& line : lines) {
    if (!line.speaker || line.speaker->empty() || is_placeholder_label(*line.speaker) || is_nobody(*line.speaker)) {
      continue;
    }
    if (!contains_ignoring_ascii_case(names, *line.speaker)) names.push_back(*line.speaker);
  }
  return names;
}

// The model's evidence as a quote to look for: trimmed, unquoted and lower-cased.
std::string quote_of(std::string_view evidence) {
  std::string_view quote = text::trim_white_space_view(evidence);
  while (quote.starts_with('"')) quote.remove_prefix(1);
  while (quote.ends_with('"')) quote.remove_suffix(1);
  return text::to_lower(text::trim_white_space_view(quote));
}

// Whether some turn of `label` sits right after or before another speaker's turn that mentions `name`.
bool addressed_by_neighbour(std::span<const Line> turns, std::string_view label, std::string_view name) {
  const auto addresses = [&](std::size_t i) {
    return turns[i].speaker != label && text::mentions(turns[i].text, name);
  };
  for (std::size_t i = 0; i < turns.size(); ++i) {
    if (turns[i].speaker != label) continue;
    if ((i > 0 && addresses(i - 1)) || (i + 1 < turns.size() && addresses(i + 1))) return true;
  }
  return false;
}

// Evidence that is quoted from the transcript must come from the speaker's own line or a line next to it.
bool evidence_is_near(std::span<const Line> lines, std::string_view label, std::string_view evidence) {
  const std::string quote = quote_of(evidence);
  if (quote.size() < shortest_evidence) return true;
  const auto found = std::ranges::find_if(lines, [&](const Line& line) { return text::mentions(line.text, quote); });
  if (found == lines.end()) return true;
  const auto k = static_cast<std::size_t>(found - lines.begin());
  for (std::size_t i = k == 0 ? 0 : k - 1; i <= k + 1 && i < lines.size(); ++i) {
    if (lines[i].speaker == label) return true;
  }
  return false;
}

struct Checks {
  std::span<const std::string> labels;
  std::string lower_transcript;
  std::vector<std::string> known;
  std::vector<Line> lines;
  std::vector<Line> turns;
};

bool survives(const Checks& checks, const ParsedSpeakerSuggestion& s) {
  if (std::ranges::find(checks.labels, s.label) == checks.labels.end()) return false;
  const std::string name = text::trim_white_space(s.name);
  if (name.empty() || name == s.label || is_nobody(name) || is_placeholder_label(name)) return false;
  if (contains_ignoring_ascii_case(checks.known, name)) {
    MINUTARI_LOG_DEBUG("speaker id: dropping {:?}→{} — name already assigned", name, s.label);
    return false;
  }
  if (s.confidence < least_confidence) return false;
  if (checks.lower_transcript.find(text::to_lower(name)) == std::string::npos) {
    MINUTARI_LOG_DEBUG("speaker id: dropping hallucinated name {:?}", name);
    return false;
  }
  if (!addressed_by_neighbour(checks.turns, s.label, name)) {
    MINUTARI_LOG_DEBUG("speaker id: dropping {:?}→{} — not addressed by an adjacent turn", name, s.label);
    return false;
  }
  if (!evidence_is_near(checks.lines, s.label, s.evidence)) {
    MINUTARI_LOG_DEBUG("speaker id: dropping {:?}→{} — evidence not from that speaker/neighbour", name, s.label);
    return false;
  }
  return true;
}

// Each name goes to one placeholder and each placeholder gets one name: the most confident proposal wins,
// ties going to the one accepted first.
std::vector<ParsedSpeakerSuggestion> one_to_one(const Checks& checks, std::span<const ParsedSpeakerSuggestion> all) {
  std::vector<ParsedSpeakerSuggestion> accepted;
  for (const auto& s : all) {
    if (!survives(checks, s)) continue;
    const auto same_name = std::ranges::find_if(accepted, [&](const ParsedSpeakerSuggestion& a) {
      return text::equals_ascii_case_insensitive(a.name, s.name);
    });
    if (same_name == accepted.end()) {
      accepted.push_back(s);
    } else if (s.confidence > same_name->confidence) {
      *same_name = s;
    }
  }
  std::ranges::stable_sort(accepted, [](const ParsedSpeakerSuggestion& a, const ParsedSpeakerSuggestion& b) {
    if (a.label != b.label) return a.label < b.label;
    return a.confidence > b.confidence;
  });
  const auto repeats = std::ranges::unique(
      accepted, [](const ParsedSpeakerSuggestion& a, const ParsedSpeakerSuggestion& b) { return a.label == b.label; });
  accepted.erase(repeats.begin(), repeats.end());
  return accepted;
}

bool by(const db::SegmentRow& segment, std::string_view label) { return segment.speaker == label; }

// The turns that show the name: the segment the evidence quotes, paired with the neighbour that addresses the
// speaker or answers as the speaker.
std::string evidence_from_segments(Segments segments, const ParsedSpeakerSuggestion& s) {
  const std::string quote = quote_of(s.evidence);
  const auto found =
      quote.size() < shortest_evidence
          ? segments.end()
          : std::ranges::find_if(segments, [&](const db::SegmentRow& seg) { return text::mentions(seg.text, quote); });
  if (found == segments.end()) return text::trim_white_space(s.evidence);
  const auto k = static_cast<std::size_t>(found - segments.begin());
  const std::string& quoted = segments[k].text;
  const auto neighbour = [&](bool after_first, const auto& fits) -> const db::SegmentRow* {
    const std::optional<std::size_t> before = k > 0 ? std::optional(k - 1) : std::nullopt;
    const std::optional<std::size_t> after = k + 1 < segments.size() ? std::optional(k + 1) : std::nullopt;
    for (const auto i : after_first ? std::array{after, before} : std::array{before, after}) {
      if (i && fits(segments[*i])) return &segments[*i];
    }
    return nullptr;
  };
  if (by(segments[k], s.label)) {
    if (text::mentions(quoted, s.name)) return trim_turn(quoted);
    const auto* addressing = neighbour(
        false, [&](const db::SegmentRow& seg) { return !by(seg, s.label) && text::mentions(seg.text, s.name); });
    return addressing != nullptr ? evidence_pair(addressing->text, quoted) : trim_turn(quoted);
  }
  const auto* answering = neighbour(true, [&](const db::SegmentRow& seg) { return by(seg, s.label); });
  return answering != nullptr ? evidence_pair(quoted, answering->text) : trim_turn(quoted);
}

Result<std::vector<ParsedSpeakerSuggestion>> ask_model(const settings::Settings& chosen, Segments segments,
                                                       std::span<const std::string> labels,
                                                       const ProgressCallback& progress) {
  const std::string roster = prompt::format_speaker_roster(segments, labels);
  MINUTARI_TRY_CTX(slices, prompt::chunk_transcript(prompt::format_transcript_numbered(segments), slice_budget),
                   "slice transcript for speaker id");
  const std::string system = prompt::speaker_id_system_prompt();
  const float count = static_cast<float>(std::max<std::size_t>(slices.size(), 1));
  std::vector<ParsedSpeakerSuggestion> all;
  for (std::size_t i = 0; i < slices.size(); ++i) {
    auto reply = complete_with_backend(chosen, system, prompt::build_speaker_id_user_prompt(roster, slices[i]),
                                       reply_tokens);
    if (!reply) return std::unexpected(std::move(reply.error()));
    std::ranges::move(prompt::parse_speaker_response(*reply), std::back_inserter(all));
    report(progress, 0.15F + 0.75F * static_cast<float>(i + 1) / count);
  }
  return all;
}

}  // namespace

std::string trim_turn(std::string_view text) { return text::cut_with_ellipsis(text::trim_white_space(text), 140); }

std::string evidence_pair(std::string_view a, std::string_view b) { return trim_turn(a) + " \u2192 " + trim_turn(b); }

Result<unsigned> identify_speakers(std::string_view meeting_id, const ProgressCallback& progress) {
  const auto chosen = settings::current();
  if (chosen.summary_backend == settings::SummaryBackend::disabled) return 0U;
  db::Db* database = db::try_db();
  if (database == nullptr) return fail("db unavailable");
  MINUTARI_TRY_CTX(segments, database->list_segments(meeting_id), "list segments for speaker id");
  if (segments.empty()) return 0U;
  const auto labels = placeholder_labels(segments);
  if (labels.empty()) return 0U;
  report(progress, 0.05F);

  auto proposed = ask_model(chosen, segments, labels, progress);
  if (!proposed) return std::unexpected(std::move(proposed.error()));
  const std::string plain = prompt::format_transcript(segments);
  Checks checks{.labels = labels,
                .lower_transcript = text::to_lower(plain),
                .known = {},
                .lines = split_lines(plain),
                .turns = {}};
  checks.known = known_names(checks.lines);
  std::ranges::copy_if(checks.lines, std::back_inserter(checks.turns),
                       [](const Line& line) { return line.speaker.has_value(); });

  std::vector<db::NewSpeakerSuggestion> stored;
  for (const auto& s : one_to_one(checks, *proposed)) {
    stored.push_back({.old_label = s.label,
                      .suggested_name = s.name,
                      .confidence = s.confidence,
                      .evidence = evidence_from_segments(segments, s)});
  }
  if (auto replaced = database->replace_speaker_suggestions(meeting_id, stored); !replaced) {
    return std::unexpected(std::move(replaced.error()).context("store speaker suggestions"));
  }
  report(progress, 1.0F);
  MINUTARI_LOG_INFO("speaker id: meeting={} labels={} stored={}", meeting_id, labels.size(), stored.size());
  return static_cast<unsigned>(stored.size());
}

}  // namespace minutari::summarize::speakers
