#include "core/http_json.hpp"

#include "core/json_read.hpp"
#include "core/text.hpp"

namespace minutari::http {

namespace {

// A refusal's body is shown to the user; a page of it would bury the reason.
constexpr std::size_t max_refusal_chars = 500;

const nlohmann::json* string_member(const nlohmann::json& value, const char* key) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(key);
  return found != value.end() && found->is_string() ? &*found : nullptr;
}

// The message a service put in its refusal ({"error": {"message": ...}}, {"error": ...}, {"message": ...} or
// {"detail": ...}),
// else the body as it came.
std::string refusal_reason(const std::string& body) {
  const auto parsed = json_read::parse(body);
  if (parsed && parsed->is_object()) {
    const auto error = parsed->find("error");
    const nlohmann::json* message = nullptr;
    if (error != parsed->end()) message = error->is_string() ? &*error : string_member(*error, "message");
    if (message == nullptr) message = string_member(*parsed, "message");
    if (message == nullptr) message = string_member(*parsed, "detail");
    if (message != nullptr) return text::cut_with_ellipsis(message->get<std::string>(), max_refusal_chars);
  }
  return text::cut_with_ellipsis(body, max_refusal_chars);
}

}  // namespace

Result<nlohmann::json> json_reply(Result<Response> sent, const ReplyContexts& contexts) {
  if (!sent) return std::unexpected(std::move(sent.error()).context(contexts.transfer));
  const std::string body = text::valid_utf8(sent->body);
  if (sent->status < 200 || sent->status > 299) {
    return fail(contexts.status + " " + status_line(sent->status) + ": " + refusal_reason(body));
  }
  return in_context(json_read::parse(body), contexts.json);
}

}  // namespace minutari::http
