#pragma once

#include "core/error.hpp"
#include "core/http.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

// What the transcription and diarisation exchanges with the OpenAI API share: where the service is, the
// client every request goes through, and how a reply becomes JSON.
namespace minutari::openai {

struct Service {
  std::string base_url = "https://api.openai.com";
  // Limit for each whole request, upload included.
  std::chrono::milliseconds timeout{std::chrono::seconds(300)};
};

// The service every request of the process goes to.
Service service();
// Points the process at another service (a loopback server in tests).
void set_service(Service replacement);

// A client with the service's time-out.
Result<http::Client> make_client();

// The service's base address + `path`.
std::string endpoint(std::string_view path);
std::vector<http::Header> bearer(std::string_view api_key);

// The JSON of a POST's reply. `exchange` names the request in the errors: "openai <exchange> POST" over a
// failed transfer, "openai <exchange> HTTP 401 Unauthorized: <body>" for a status outside 2xx, and
// "openai JSON" over a body that is not JSON.
Result<nlohmann::json> json_reply(Result<http::Response> sent, std::string_view exchange);

// The text a chat-completions reply carries at choices[0].message.content.
Result<std::string> chat_content(const nlohmann::json& reply);

}  // namespace minutari::openai
