#include "core/openai_service.hpp"

#include "core/http_json.hpp"
#include "core/shared_value.hpp"

namespace minutari::openai {
namespace {

SharedValue<Service>& current() {
  // Never destroyed: the worker thread may still send while the process exits.
  static auto* service = new SharedValue<Service>();
  return *service;
}

using json = nlohmann::json;

}  // namespace

Service service() { return current().get(); }

void set_service(Service replacement) { current().set(std::move(replacement)); }

Result<http::Client> make_client() {
  return in_context(http::Client::create({.timeout = service().timeout}), "build openai HTTP client");
}

std::string endpoint(std::string_view path) { return service().base_url + std::string(path); }

std::vector<http::Header> bearer(std::string_view api_key) {
  return {{.name = "Authorization", .value = "Bearer " + std::string(api_key), .credential = true}};
}

Result<json> json_reply(Result<http::Response> sent, std::string_view exchange) {
  const std::string name = "openai " + std::string(exchange);
  return http::json_reply(std::move(sent), {.transfer = name + " POST", .status = name + " HTTP", .json = "openai JSON"});
}

Result<std::string> chat_content(const json& reply) {
  const auto choices = reply.find("choices");
  if (reply.is_object() && choices != reply.end() && choices->is_array() && !choices->empty()) {
    const json& first = choices->front();
    const auto message = first.find("message");
    if (first.is_object() && message != first.end() && message->is_object()) {
      const auto content = message->find("content");
      if (content != message->end() && content->is_string()) return content->get<std::string>();
    }
  }
  return fail("openai response has no choices[0].message.content");
}

}  // namespace minutari::openai
