#include "core/summarize/selection.hpp"

#include "core/api_keys.hpp"
#include "core/summarize/cloud.hpp"
#include "core/summarize/local_summarizer.hpp"

namespace minutari::summarize {
namespace {

template <class Made>
Result<std::unique_ptr<Summarizer>> as_summarizer(Result<std::unique_ptr<Made>> made) {
  if (!made) return std::unexpected(std::move(made.error()));
  return std::unique_ptr<Summarizer>(std::move(*made));
}

}  // namespace

std::string service_name(const settings::Settings& chosen) {
  switch (chosen.summary_backend) {
    case settings::SummaryBackend::anthropic: return "Anthropic";
    case settings::SummaryBackend::openai: return "OpenAI";
    case settings::SummaryBackend::local: return "Local model";
    case settings::SummaryBackend::disabled:
    case settings::SummaryBackend::local_server: break;
  }
  return "Local server at " + chosen.local_server_url;
}

Result<std::unique_ptr<Summarizer>> make_summarizer(const settings::Settings& chosen) {
  switch (chosen.summary_backend) {
    case settings::SummaryBackend::disabled:
      return fail("disabled");
    case settings::SummaryBackend::local:
      return as_summarizer(LocalSummarizer::with_variant(static_cast<uint8_t>(settings::current().qwen_model), true));
    case settings::SummaryBackend::anthropic: {
      auto key = settings::get_api_key("anthropic");
      if (!key) return fail("anthropic api key not set");
      return as_summarizer(cloud::AnthropicSummarizer::create(std::move(*key), chosen.anthropic_model));
    }
    case settings::SummaryBackend::openai: {
      auto key = settings::get_api_key("openai");
      if (!key) return fail("openai api key not set");
      return as_summarizer(cloud::OpenAISummarizer::create(std::move(*key), chosen.openai_model));
    }
    case settings::SummaryBackend::local_server:
      break;
  }
  // Codes past the last known one mean a local model server too.
  if (chosen.local_server_model.empty()) return fail("no model selected for the local server — pick one in Settings");
  return as_summarizer(cloud::OpenAISummarizer::with_base_url(chosen.local_server_url, "", chosen.local_server_model,
                                                              cloud::local_server_label));
}

}  // namespace minutari::summarize
