#include "core/summarize/cloud.hpp"

#include "core/http_json.hpp"
#include "core/settings.hpp"
#include "core/shared_value.hpp"
#include "core/summarize/prompts.hpp"
#include "core/summarize/reply.hpp"
#include "core/openai_service.hpp"

#include <nlohmann/json.hpp>

#include <functional>

namespace minutari::summarize::cloud {
namespace {

using json = nlohmann::json;

SharedValue<Service>& current() {
  // Never destroyed: the worker thread may still send while the process exits.
  static auto* service = new SharedValue<Service>();
  return *service;
}

std::string without_trailing_slashes(std::string_view address) {
  while (address.ends_with('/')) address.remove_suffix(1);
  return std::string(address);
}

Result<http::Client> make_client(std::chrono::milliseconds timeout) {
  return in_context(http::Client::create({.timeout = timeout, .max_body_bytes = max_reply_bytes}),
                    "build HTTP client");
}

// Compact, every object's keys in byte order (the default json keeps them sorted).
std::string compact(const json& body) { return body.dump(-1, ' ', false, json::error_handler_t::replace); }

// The same steps for every cloud back end: only the request differs.
Result<SummaryResult> summarize_with(
    std::string_view transcript, const ProgressCallback& progress,
    const std::function<Result<std::string>(std::string_view system, std::string_view user)>& chat,
    std::string source) {
  report(progress, 0.1f);
  const std::string user = prompt::build_summary_user_prompt(transcript);
  report(progress, 0.25f);
  const std::string system = prompt::summary_system_for(transcript);
  auto reply = chat(system, user);
  if (!reply) return std::unexpected(std::move(reply.error()));
  report(progress, 0.9f);
  auto result = prompt::parse_response(*reply);
  result.source = std::move(source);
  return result;
}

Result<std::string> anthropic_text(const json& reply) {
  const auto content = reply.find("content");
  if (reply.is_object() && content != reply.end() && content->is_array() && !content->empty()) {
    const json& first = content->front();
    const auto text = first.find("text");
    if (first.is_object() && text != first.end() && text->is_string()) return text->get<std::string>();
  }
  return fail("anthropic response has no content[0].text");
}

}  // namespace

Service service() { return current().get(); }

void set_service(Service replacement) { current().set(std::move(replacement)); }

OpenAISummarizer::OpenAISummarizer(std::string api_key, std::string model, std::string base_url,
                                   http::Client client, std::string_view label)
    : api_key_(std::move(api_key)),
      model_(std::move(model)),
      base_url_(std::move(base_url)),
      client_(std::move(client)),
      label_(label) {}

Result<std::unique_ptr<OpenAISummarizer>> OpenAISummarizer::with_base_url(std::string_view base_url,
                                                                          std::string api_key, std::string model,
                                                                          std::string_view label) {
  auto client = make_client(service().request_timeout);
  if (!client) return std::unexpected(std::move(client.error()));
  return std::unique_ptr<OpenAISummarizer>(new OpenAISummarizer(
      std::move(api_key), std::move(model), without_trailing_slashes(base_url), std::move(*client), label));
}

Result<std::unique_ptr<OpenAISummarizer>> OpenAISummarizer::create(std::string api_key, std::string model) {
  return with_base_url(service().openai_base_url, std::move(api_key), std::move(model), openai_label);
}

Result<std::string> OpenAISummarizer::chat(std::string_view system, std::string_view user) {
  const json body = {
      {"messages",
       json::array({{{"content", system}, {"role", "system"}}, {{"content", user}, {"role", "user"}}})},
      {"model", model_},
      {"response_format", {{"type", "json_object"}}},
      {"temperature", 0.2},
  };
  std::vector<http::Header> headers = {{.name = "Content-Type", .value = "application/json"}};
  if (!api_key_.empty()) headers.push_back(openai::bearer(api_key_).front());
  auto reply = http::json_reply(client_.post(base_url_ + "/chat/completions", headers, compact(body)),
                                {.transfer = "openai-compatible POST", .status = "HTTP", .json = "openai JSON"});
  if (!reply) return std::unexpected(std::move(reply.error()));
  return openai::chat_content(*reply);
}

Result<SummaryResult> OpenAISummarizer::summarize(std::string_view transcript, const ProgressCallback& progress) {
  return summarize_with(
      transcript, progress, [this](std::string_view system, std::string_view user) { return chat(system, user); },
      std::string(label_) + "-" + model_);
}

Result<std::string> OpenAISummarizer::complete_raw(std::string_view system, std::string_view user, uint32_t) {
  return chat(system, user);
}

AnthropicSummarizer::AnthropicSummarizer(std::string api_key, std::string model, http::Client client)
    : api_key_(std::move(api_key)), model_(std::move(model)), client_(std::move(client)) {}

Result<std::unique_ptr<AnthropicSummarizer>> AnthropicSummarizer::create(std::string api_key, std::string model) {
  auto client = make_client(service().request_timeout);
  if (!client) return std::unexpected(std::move(client.error()));
  return std::unique_ptr<AnthropicSummarizer>(
      new AnthropicSummarizer(std::move(api_key), std::move(model), std::move(*client)));
}

Result<std::string> AnthropicSummarizer::chat(std::string_view system, std::string_view user, uint32_t max_tokens) {
  const json body = {
      {"max_tokens", max_tokens},
      {"messages", json::array({{{"content", user}, {"role", "user"}}})},
      {"model", model_},
      {"system", system},
  };
  const std::vector<http::Header> headers = {
      {.name = "x-api-key", .value = api_key_, .credential = true},
      {.name = "anthropic-version", .value = "2023-06-01"},
      {.name = "content-type", .value = "application/json"},
  };
  auto reply = http::json_reply(client_.post(service().anthropic_messages_url, headers, compact(body)),
                                {.transfer = "anthropic POST", .status = "HTTP", .json = "anthropic JSON"});
  if (!reply) return std::unexpected(std::move(reply.error()));
  return anthropic_text(*reply);
}

Result<SummaryResult> AnthropicSummarizer::summarize(std::string_view transcript, const ProgressCallback& progress) {
  constexpr uint32_t summary_max_tokens = 4096;
  return summarize_with(
      transcript, progress,
      [this](std::string_view system, std::string_view user) { return chat(system, user, summary_max_tokens); },
      "anthropic-" + model_);
}

Result<std::string> AnthropicSummarizer::complete_raw(std::string_view system, std::string_view user,
                                                      uint32_t max_tokens) {
  return chat(system, user, max_tokens);
}

Result<std::vector<std::string>> list_server_models(std::string_view base_url) {
  const std::string url = without_trailing_slashes(base_url) + "/models";
  auto client = make_client(service().probe_timeout);
  if (!client) return std::unexpected(std::move(client.error()));
  auto reply = http::json_reply(client->get(url), {.transfer = "GET " + url, .status = "HTTP", .json = "models JSON"});
  if (!reply) return std::unexpected(std::move(reply.error()));
  std::vector<std::string> models;
  const auto data = reply->find("data");
  if (!reply->is_object() || data == reply->end() || !data->is_array()) return models;
  for (const auto& entry : *data) {
    const auto id = entry.find("id");
    if (entry.is_object() && id != entry.end() && id->is_string()) models.push_back(id->get<std::string>());
  }
  return models;
}

std::vector<std::string> loopback_server_addresses() {
  return {settings::default_local_server_url(), "http://127.0.0.1:11434/v1"};
}

std::optional<std::string> autodetect_local_server(const std::vector<std::string>& candidates) {
  for (const auto& candidate : candidates) {
    if (list_server_models(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace minutari::summarize::cloud
