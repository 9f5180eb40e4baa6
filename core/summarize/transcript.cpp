#include "core/summarize/transcript.hpp"

#include "core/text.hpp"

#include <algorithm>

namespace minutari::summarize::prompt {
namespace {

std::string turn(const db::SegmentRow& segment) {
  return segment.speaker.value_or("?") + ": " + text::trim_white_space(segment.text) + "\n";
}

// Cuts a line longer than the budget into the longest runs of whole characters that fit; a character longer
// than the budget is a piece by itself.
void emit_pieces(std::string_view line, std::size_t budget, std::vector<std::string>& chunks) {
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t end = line.size();
    if (line.size() - start > budget) end = text::char_boundary_at_or_before(line, start + budget);
    if (end == start) end = text::next_char_boundary(line, start);
    chunks.emplace_back(line.substr(start, end - start));
    start = end;
  }
}

}  // namespace

std::string format_transcript(std::span<const db::SegmentRow> segments) {
  std::string transcript;
  for (const auto& segment : segments) transcript += turn(segment);
  return transcript;
}

std::string format_transcript_numbered(std::span<const db::SegmentRow> segments) {
  std::string transcript;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    transcript += "[" + std::to_string(i + 1) + "] " + turn(segments[i]);
  }
  return transcript;
}

std::string format_speaker_roster(std::span<const db::SegmentRow> segments, std::span<const std::string> labels) {
  std::string roster;
  for (const auto& label : labels) {
    const auto turns = std::count_if(segments.begin(), segments.end(),
                                     [&](const db::SegmentRow& segment) { return segment.speaker == label; });
    if (!roster.empty()) roster += ", ";
    roster += label + " (" + std::to_string(turns) + " turns)";
  }
  return roster;
}

Result<std::vector<std::string>> chunk_transcript(std::string_view text, std::size_t budget) {
  if (budget == 0) return fail("chunk size must be positive");
  if (text.size() <= budget) return std::vector<std::string>{std::string(text)};
  std::vector<std::string> chunks;
  std::string current;
  std::size_t line_start = 0;
  while (line_start <= text.size()) {
    const std::size_t line_feed = std::min(text.find('\n', line_start), text.size());
    const std::string_view line = text.substr(line_start, line_feed - line_start);
    line_start = line_feed + 1;
    if (!current.empty() && current.size() + 1 + line.size() > budget) chunks.push_back(std::exchange(current, {}));
    if (line.size() > budget) {
      emit_pieces(line, budget, chunks);
      continue;
    }
    if (!current.empty()) current += '\n';
    current += line;
  }
  if (!current.empty()) chunks.push_back(std::move(current));
  return chunks;
}

std::string cap_transcript_for_speaker_id(std::string_view text, std::size_t head, std::size_t tail) {
  if (head >= text.size() || text.size() - head <= tail) return std::string(text);
  const std::size_t head_point = text::char_boundary_at_or_before(text, head);
  const std::size_t head_line_feed = head_point == 0 ? std::string_view::npos : text.rfind('\n', head_point - 1);
  const std::size_t head_end = head_line_feed == std::string_view::npos ? 0 : head_line_feed + 1;

  const std::size_t tail_point = text::char_boundary_at_or_before(text, text.size() - tail);
  const std::size_t tail_line_feed = text.find('\n', tail_point);
  const bool has_tail = tail_line_feed != std::string_view::npos && tail_line_feed + 1 < text.size();
  const std::size_t tail_start = has_tail ? tail_line_feed + 1 : text.size();

  if (head_end > 0 && has_tail && head_end <= tail_start) {
    return std::string(text.substr(0, head_end)) + "[\u2026]\n" + std::string(text.substr(tail_start));
  }
  return std::string(text.substr(0, head_point));
}

}  // namespace minutari::summarize::prompt
