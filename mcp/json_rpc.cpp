#include "mcp/json_rpc.hpp"

namespace minutari::mcp {

namespace {

// An id is a string or a number; null only when the request's own id could not be read.
bool is_valid_id(const Json& id) { return id.is_string() || id.is_number_integer() || id.is_number_unsigned(); }

Json invalid(const Json& id, std::string_view why) { return error_response(id, error_code::invalid_request, why); }

}  // namespace

Incoming read_message(std::string_view line) {
  Json message = Json::parse(line, nullptr, false);
  if (message.is_discarded()) return error_response(nullptr, error_code::parse_error, "Parse error: not JSON");
  if (message.is_array()) return invalid(nullptr, "Invalid Request: batches are not supported");
  if (!message.is_object()) return invalid(nullptr, "Invalid Request: not a JSON object");
  const auto id = message.find("id");
  const bool has_id = id != message.end();
  if (has_id && !is_valid_id(*id)) return invalid(nullptr, "Invalid Request: id must be a string or an integer");
  const Json reply_id = has_id ? *id : Json(nullptr);
  if (message.value("jsonrpc", Json()) != "2.0") return invalid(reply_id, "Invalid Request: jsonrpc must be \"2.0\"");
  const auto method = message.find("method");
  if (method == message.end()) {
    if (has_id && (message.contains("result") || message.contains("error"))) return Ignored{};
    return invalid(reply_id, "Invalid Request: no method");
  }
  if (!method->is_string()) return invalid(reply_id, "Invalid Request: method must be a string");
  const auto params = message.find("params");
  if (params != message.end() && !params->is_object()) {
    if (!has_id) return Ignored{};
    return error_response(reply_id, error_code::invalid_params, "Invalid params: params must be an object");
  }
  return Message{.id = reply_id,
                 .notification = !has_id,
                 .method = method->get<std::string>(),
                 .params = params == message.end() ? Json::object() : *params};
}

Json result_response(const Json& id, Json result) {
  return Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}};
}

Json error_response(const Json& id, int code, std::string_view message) {
  return Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}};
}

}  // namespace minutari::mcp
