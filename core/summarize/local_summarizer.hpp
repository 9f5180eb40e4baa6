#pragma once

#include "core/error.hpp"
#include "core/summarize/summarizer.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The back end that runs a local model variant through the local-model library. A transcript too long for one
// request is cut into chunks, each chunk becomes bullet notes, and the notes are merged into the summary;
// notes still too long are cut again, three levels at most.
namespace minutari::summarize {

inline constexpr std::size_t single_pass_limit = 24000;
inline constexpr std::size_t chunk_budget = 14000;
inline constexpr std::size_t notes_limit = 24000;
inline constexpr uint32_t deepest_level = 3;
inline constexpr uint32_t summary_tokens = 2048;
inline constexpr uint32_t chunk_notes_tokens = 1024;

class LocalSummarizer final : public Summarizer {
 public:
  // Fails when the library cannot be loaded or the variant's file is missing; with `download_on_demand` (the
  // variant the job read as selected in the settings) a missing file is downloaded first, on the calling
  // thread. The settings are not read again.
  static Result<std::unique_ptr<LocalSummarizer>> with_variant(uint8_t variant, bool download_on_demand);

  LocalSummarizer(std::filesystem::path model, std::string source, uint32_t template_flag);

  Result<SummaryResult> summarize(std::string_view transcript, const ProgressCallback& progress) override;
  Result<std::string> complete_raw(std::string_view system, std::string_view user, uint32_t max_tokens) override;
  // The chunked summary of `text` at `level` (0 at the top).
  Result<SummaryResult> chunked(std::string_view text, uint32_t level, const ProgressCallback& progress);

  const std::filesystem::path& model_path() const { return model_; }
  const std::string& source() const { return source_; }
  uint32_t template_flag() const { return template_flag_; }

 private:
  SummaryResult parsed(std::string_view reply) const;

  std::filesystem::path model_;
  std::string source_;
  uint32_t template_flag_;
};

// Whether the library refused a request for not fitting the model's context.
bool is_over_context_error(const Error& error);

// The selected variant first, whether on disk or not, then the downloaded variants that need less memory,
// largest first: the order in which jobs try local models.
std::vector<uint8_t> local_fallback_candidates();

}  // namespace minutari::summarize
