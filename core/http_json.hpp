#pragma once

#include "core/error.hpp"
#include "core/http.hpp"

#include <nlohmann/json.hpp>

#include <string>

// A service's JSON reply, read the one way every service client of the core reads it.
namespace minutari::http {

// What each failure says about the request, for example {"openai chat POST", "openai chat HTTP", "openai JSON"}.
struct ReplyContexts {
  // Over a failed transfer (refused, timed out, reply over the size cap).
  std::string transfer;
  // Before the status: "<status> 401 Unauthorized: <reason>", the reason being the message of a JSON
  // refusal, else the body, cut after 500 characters.
  std::string status;
  // Over a body that is not JSON within the nesting cap.
  std::string json;
};

// Ill-formed UTF-8 in the body, the error's body included, becomes U+FFFD, so no reply text carries it on.
Result<nlohmann::json> json_reply(Result<Response> sent, const ReplyContexts& contexts);

}  // namespace minutari::http
