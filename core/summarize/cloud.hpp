#pragma once

#include "core/error.hpp"
#include "core/http.hpp"
#include "core/summarize/summarizer.hpp"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The back ends reached over HTTP: OpenAI's chat completions (the cloud service, or a model server already
// running on this machine, which speaks the same protocol) and Anthropic's messages; and the probes with
// which the settings find a local model server and its models.
namespace minutari::summarize::cloud {

// Where the services are and how long a request may take. Process-wide; tests point it at loopback servers.
struct Service {
  std::string openai_base_url = "https://api.openai.com/v1";
  std::string anthropic_messages_url = "https://api.anthropic.com/v1/messages";
  // Each whole request, the model's generation included.
  std::chrono::milliseconds request_timeout{std::chrono::seconds(120)};
  // Each probe of a local server.
  std::chrono::milliseconds probe_timeout{1500};
};
Service service();
void set_service(Service replacement);

// Far above any real reply; a larger one is refused before it is held.
inline constexpr std::size_t max_reply_bytes = 4u << 20;

inline constexpr std::string_view openai_label = "openai";
inline constexpr std::string_view local_server_label = "local-server";

class OpenAISummarizer final : public Summarizer {
 public:
  // An empty key sends no authorisation. Every trailing "/" of the address is dropped. `label` names the back
  // end in the summary's source: `openai_label` or `local_server_label`.
  static Result<std::unique_ptr<OpenAISummarizer>> with_base_url(std::string_view base_url, std::string api_key,
                                                                 std::string model, std::string_view label);
  // The OpenAI cloud service.
  static Result<std::unique_ptr<OpenAISummarizer>> create(std::string api_key, std::string model);

  // The reply's text, unchanged.
  Result<std::string> chat(std::string_view system, std::string_view user);

  // Source "<label>-<model>".
  Result<SummaryResult> summarize(std::string_view transcript, const ProgressCallback& progress) override;
  // Chat completions take no length limit here: `max_tokens` is not sent.
  Result<std::string> complete_raw(std::string_view system, std::string_view user, uint32_t max_tokens) override;

 private:
  OpenAISummarizer(std::string api_key, std::string model, std::string base_url, http::Client client,
                   std::string_view label);

  std::string api_key_;
  std::string model_;
  std::string base_url_;
  http::Client client_;
  std::string label_;
};

class AnthropicSummarizer final : public Summarizer {
 public:
  static Result<std::unique_ptr<AnthropicSummarizer>> create(std::string api_key, std::string model);

  Result<std::string> chat(std::string_view system, std::string_view user, uint32_t max_tokens);

  // Source "anthropic-<model>"; the reply may take 4096 tokens.
  Result<SummaryResult> summarize(std::string_view transcript, const ProgressCallback& progress) override;
  Result<std::string> complete_raw(std::string_view system, std::string_view user, uint32_t max_tokens) override;

 private:
  AnthropicSummarizer(std::string api_key, std::string model, http::Client client);

  std::string api_key_;
  std::string model_;
  http::Client client_;
};

// The model identifiers a server lists at "<base>/models", in its order. A reply without a "data" array is an
// empty list, not an error.
Result<std::vector<std::string>> list_server_models(std::string_view base_url);

// The addresses a local model server usually listens on, in the order they are probed.
std::vector<std::string> loopback_server_addresses();
// The first of `candidates` whose model list answers (even with no models), exactly as given; none when
// none answers.
std::optional<std::string> autodetect_local_server(
    const std::vector<std::string>& candidates = loopback_server_addresses());

}  // namespace minutari::summarize::cloud
