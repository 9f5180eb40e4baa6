#include "core/http_json.hpp"

#include "core/json_read.hpp"
#include "core/text.hpp"

namespace minutari::http {

Result<nlohmann::json> json_reply(Result<Response> sent, const ReplyContexts& contexts) {
  if (!sent) return std::unexpected(std::move(sent.error()).context(contexts.transfer));
  const std::string body = text::valid_utf8(sent->body);
  if (sent->status < 200 || sent->status > 299) {
    return fail(contexts.status + " " + status_line(sent->status) + ": " + body);
  }
  return in_context(json_read::parse(body), contexts.json);
}

}  // namespace minutari::http
