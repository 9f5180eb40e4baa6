#pragma once

#include "core/error.hpp"
#include "core/summarize/services.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One language-model back end: the cloud services, a model server on this machine, or the local model. The
// summary job asks it for a whole summary; speaker naming and category suggestions ask it for one raw
// completion with their own prompts.
namespace minutari::summarize {

struct ActionPoint {
  // Never empty when read from a JSON reply; may be empty from the line-by-line reading.
  std::string text;
  // Absent rather than empty.
  std::optional<std::string> assignee;

  bool operator==(const ActionPoint&) const = default;
};

struct SummaryResult {
  // A short topic on one line; may be empty.
  std::string title;
  // Markdown; may be empty.
  std::string summary;
  // In reply order.
  std::vector<ActionPoint> action_points;
  // Which back end wrote it ("openai-gpt-4o-mini", "anthropic-...", "local-server-...", ...), set by the
  // back end, never by the reply's reading.
  std::string source;

  bool operator==(const SummaryResult&) const = default;
};

// Made for one job and used by one thread at a time; requests are blocking and never retried.
class Summarizer {
 public:
  virtual ~Summarizer() = default;

  // `transcript` is the plain transcript; `progress` receives the back end's own fractions 0..1.
  virtual Result<SummaryResult> summarize(std::string_view transcript, const ProgressCallback& progress) = 0;
  // The model's reply to one system and user message, unchanged. Back ends that cannot limit the reply's
  // length ignore `max_tokens`.
  virtual Result<std::string> complete_raw(std::string_view system, std::string_view user, uint32_t max_tokens) = 0;
};

}  // namespace minutari::summarize
