#include "core/summarize/completion.hpp"

#include "core/log.hpp"
#include "core/models/local_models.hpp"
#include "core/summarize/selection.hpp"

#include <optional>

namespace minutari::summarize {
namespace {

constexpr std::string_view log_target = "minutari_core::summarize";

std::string_view variant_id(uint8_t variant) { return models::local_llm::local_models[variant].variant_id; }

}  // namespace

Status on_first_local_model(const std::function<Status(LocalSummarizer&)>& attempt) {
  const auto candidates = local_fallback_candidates();
  std::optional<Error> last;
  for (const uint8_t variant : candidates) {
    auto local = LocalSummarizer::with_variant(variant, variant == candidates.front());
    if (!local) {
      MINUTARI_LOG_WARN("local model {} unavailable: {}", variant_id(variant), local.error().text());
      last = std::move(local.error());
      continue;
    }
    if (auto done = attempt(**local); !done) {
      MINUTARI_LOG_WARN("local model {} failed: {}", variant_id(variant), done.error().text());
      last = std::move(done.error());
      continue;
    }
    if (variant != candidates.front()) {
      MINUTARI_LOG_WARN("local model fell back: {} failed, used {}", variant_id(candidates.front()),
                        variant_id(variant));
    }
    return {};
  }
  // The candidates are never empty, so some error was kept.
  return std::unexpected(std::move(last).value_or(Error("no local model")));
}

Result<std::string> complete_with_backend(const settings::Settings& chosen, std::string_view system,
                                          std::string_view user, uint32_t max_tokens) {
  if (chosen.summary_backend == settings::SummaryBackend::local) {
    std::string reply;
    const auto answered = on_first_local_model([&](LocalSummarizer& local) -> Status {
      auto text = local.complete_raw(system, user, max_tokens);
      if (!text) return std::unexpected(std::move(text.error()));
      reply = std::move(*text);
      return {};
    });
    if (!answered) return std::unexpected(Error(answered.error()).context(service_name(chosen)));
    return reply;
  }
  auto summarizer = make_summarizer(chosen);
  if (!summarizer) return std::unexpected(std::move(summarizer.error()));
  return in_context((*summarizer)->complete_raw(system, user, max_tokens), service_name(chosen));
}

}  // namespace minutari::summarize
