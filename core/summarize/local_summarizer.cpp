#include "core/summarize/local_summarizer.hpp"

#include "core/engines/local_llm.hpp"
#include "core/log.hpp"
#include "core/models/local_models.hpp"
#include "core/settings.hpp"
#include "core/summarize/prompts.hpp"
#include "core/summarize/reply.hpp"
#include "core/summarize/transcript.hpp"
#include "core/text.hpp"

#include <algorithm>

namespace minutari::summarize {
namespace {

constexpr std::string_view log_target = "minutari_core::summarize::local_llm";

namespace local_models = models::local_llm;

}  // namespace

Result<std::unique_ptr<LocalSummarizer>> LocalSummarizer::with_variant(uint8_t variant, bool download_on_demand) {
  if (auto library = engines::local_llm::lib(); !library) return std::unexpected(std::move(library.error()));
  if (variant >= local_models::variant_count) return fail("local-llm: no local model " + std::to_string(variant));
  const auto& spec = local_models::local_models[variant];

  std::filesystem::path model;
  if (download_on_demand) {
    auto ensured = local_models::ensure_qwen_on_disk(variant);
    if (!ensured) return std::unexpected(std::move(ensured.error()));
    model = std::move(*ensured);
  } else {
    if (local_models::variant_status(variant) != models::variant_ready) {
      return fail("local-llm: model " + std::string(spec.variant_id) + " is not downloaded");
    }
    auto place = models::path_for(spec.file);
    if (!place) return std::unexpected(std::move(place.error()));
    model = std::move(*place);
  }
  return std::make_unique<LocalSummarizer>(std::move(model), std::string(spec.source), spec.template_flag);
}

LocalSummarizer::LocalSummarizer(std::filesystem::path model, std::string source, uint32_t template_flag)
    : model_(std::move(model)), source_(std::move(source)), template_flag_(template_flag) {}

Result<std::string> LocalSummarizer::complete_raw(std::string_view system, std::string_view user,
                                                  uint32_t max_tokens) {
  return engines::local_llm::call_summarize(model_, system, user, max_tokens, template_flag_);
}

SummaryResult LocalSummarizer::parsed(std::string_view reply) const {
  SummaryResult result = prompt::parse_response(reply);
  result.source = source_;
  return result;
}

Result<SummaryResult> LocalSummarizer::summarize(std::string_view transcript, const ProgressCallback& progress) {
  if (transcript.size() > single_pass_limit) return chunked(transcript, 0, progress);
  const std::string user = prompt::build_summary_user_prompt(transcript);
  report(progress, 0.05F);
  auto reply = complete_raw(prompt::summary_system_for(transcript), user, summary_tokens);
  if (!reply) {
    if (!is_over_context_error(reply.error())) return std::unexpected(std::move(reply.error()));
    MINUTARI_LOG_INFO("local single-pass over budget, falling back to chunked path: {}", reply.error().text());
    return chunked(transcript, 0, progress);
  }
  report(progress, 0.9F);
  return parsed(*reply);
}

Result<SummaryResult> LocalSummarizer::chunked(std::string_view text, uint32_t level,
                                               const ProgressCallback& progress) {
  if (level >= deepest_level) {
    return fail("transcript still too long for local model after " + std::to_string(deepest_level) +
                " chunking passes — try a cloud backend or a smaller meeting");
  }
  MINUTARI_TRY_CTX(chunks, prompt::chunk_transcript(text, chunk_budget), "chunk transcript");
  const std::size_t count = chunks.size();
  MINUTARI_LOG_INFO("local summarize (depth {}): chunking {} chars into {} chunks", level, text.size(), count);

  const std::string chunk_system = prompt::chunk_notes_system_for(text);
  std::string notes;
  for (std::size_t number = 1; number <= count; ++number) {
    auto reply = complete_raw(chunk_system, prompt::build_chunk_notes_user_prompt(number, count, chunks[number - 1]),
                              chunk_notes_tokens);
    if (!reply) {
      return std::unexpected(std::move(reply.error())
                                 .context("summarize chunk " + std::to_string(number) + "/" + std::to_string(count) +
                                          " (depth " + std::to_string(level) + ")"));
    }
    notes += "## Segment " + std::to_string(number) + " of " + std::to_string(count) + "\n" +
             text::trim_white_space(*reply) + "\n\n";
    const float share = static_cast<float>(number) / static_cast<float>(count);
    report(progress, level == 0 ? 0.85F * share : 0.85F + 0.1F * share);
    MINUTARI_LOG_DEBUG("chunk {}/{} (depth {}) produced {} chars of notes", number, count, level, reply->size());
  }
  if (notes.size() > notes_limit) {
    MINUTARI_LOG_WARN("chunk notes {} chars after pass {} > {} trigger; recursing", notes.size(), level, notes_limit);
    return chunked(notes, level + 1, progress);
  }

  auto merged = complete_raw(prompt::final_notes_system_for(text), prompt::build_final_notes_user_prompt(notes),
                             summary_tokens);
  if (!merged) {
    if (!is_over_context_error(merged.error())) {
      return std::unexpected(std::move(merged.error()).context("final reduce pass"));
    }
    MINUTARI_LOG_WARN("final reduce hit ctx limit ({}); recursing one more level", merged.error().text());
    return chunked(notes, level + 1, progress);
  }
  report(progress, 0.95F);
  return parsed(*merged);
}

bool is_over_context_error(const Error& error) {
  const std::string text = error.text();
  const auto holds = [&](std::string_view marker) { return text.find(marker) != std::string::npos; };
  return holds("transcript too long") || (holds("prompt") && holds("ctx")) || holds("n_tokens");
}

std::vector<uint8_t> local_fallback_candidates() {
  const uint8_t selected = local_models::active_variant();
  const uint64_t selected_memory = local_models::local_models[selected].memory;
  std::vector<uint8_t> smaller;
  for (uint8_t variant = 0; variant < local_models::variant_count; ++variant) {
    if (variant == selected || local_models::local_models[variant].memory >= selected_memory) continue;
    if (local_models::variant_status(variant) == models::variant_ready) smaller.push_back(variant);
  }
  std::ranges::stable_sort(smaller, std::ranges::greater{},
                           [](uint8_t variant) { return local_models::local_models[variant].memory; });
  std::vector<uint8_t> candidates{selected};
  candidates.insert(candidates.end(), smaller.begin(), smaller.end());
  return candidates;
}

}  // namespace minutari::summarize
