#include "mcp/server.hpp"

#include "mcp/catalogue.hpp"
#include "mcp/rendering.hpp"
#include "mcp/tools.hpp"

#include <fmt/format.h>

namespace minutari::mcp {

namespace {

// Thrown inside a request's handling to answer it with a JSON-RPC error.
struct ProtocolError {
  int code;
  std::string message;
};

Json text_content(std::string text) { return Json::array({{{"type", "text"}, {"text", std::move(text)}}}); }

std::optional<Cancellation> cancellation(const Message& message) {
  if (!message.notification || message.method != "notifications/cancelled") return std::nullopt;
  const auto request = message.params.find("requestId");
  if (request == message.params.end()) return std::nullopt;
  return Cancellation{.request_id = Json(*request)};
}

// A tool call's arguments, read again from its request, which was read once already.
Received arguments_of(std::string_view request) {
  auto incoming = read_message(request);
  auto* message = std::get_if<Message>(&incoming);
  if (message == nullptr) return Received::object();
  const auto arguments = message->params.find("arguments");
  return arguments == message->params.end() ? Received::object() : std::move(*arguments);
}

}  // namespace

Handled Server::handle_line(std::string_view line) {
  const Incoming incoming = read_message(line);
  if (const auto* error = std::get_if<Json>(&incoming)) return error->dump();
  const auto* message = std::get_if<Message>(&incoming);
  if (message == nullptr) return std::monostate{};
  if (auto cancelled = cancellation(*message)) return *cancelled;
  if (message->notification) return std::monostate{};
  try {
    if (message->method == "tools/call") return tool_call(*message, line);
    return result_response(message->id, answer(*message)).dump();
  } catch (const ProtocolError& error) {
    return error_response(message->id, error.code, error.message).dump();
  } catch (const std::exception& error) {
    return error_response(message->id, error_code::internal_error, fmt::format("Internal error: {}", error.what())).dump();
  }
}

Json Server::answer(const Message& message) {
  if (message.method == "initialize") return initialize(message.params);
  if (message.method == "ping") return Json::object();
  if (message.method == "tools/list") return tool_list(revision_ == latest_revision);
  throw ProtocolError{error_code::method_not_found, fmt::format("Method not found: {}", message.method)};
}

Json Server::initialize(const Received& params) {
  const auto asked = params.find("protocolVersion");
  if (asked == params.end() || !asked->is_string()) {
    throw ProtocolError{error_code::invalid_params, "Invalid params: protocolVersion must be a string"};
  }
  // A revision we speak is answered in kind; for any other the client decides whether ours will do.
  const bool known = *asked == latest_revision || *asked == oldest_revision;
  revision_ = known ? asked->get<std::string>() : std::string(latest_revision);
  return Json{{"protocolVersion", revision_},
              {"capabilities", {{"tools", {{"listChanged", false}}}}},
              {"serverInfo", {{"name", "minutari-mcp"}, {"title", "Minutari"}, {"version", MINUTARI_MCP_VERSION}}}};
}

ToolCall Server::tool_call(const Message& message, std::string_view line) const {
  const auto name = message.params.find("name");
  if (name == message.params.end() || !name->is_string()) {
    throw ProtocolError{error_code::invalid_params, "Invalid params: name must be a string"};
  }
  if (!input_schema(name->get<std::string>())) {
    throw ProtocolError{error_code::invalid_params, fmt::format("Unknown tool: {}", name->get<std::string>())};
  }
  return ToolCall{.id = message.id,
                  .name = name->get<std::string>(),
                  .request = std::string(line),
                  .structured = revision_ == latest_revision};
}

void Server::prepare() const { read_library_ahead(demo_); }

std::string Server::run(const ToolCall& call, std::stop_token stop) const {
  try {
    const auto outcome = mcp::call_tool(call.name, arguments_of(call.request), demo_, std::move(stop));
    if (!outcome) return result_response(call.id, {{"content", text_content(outcome.error())}, {"isError", true}}).dump();
    Json result{{"content", text_content(render(call.name, *outcome))}};
    if (call.structured) result["structuredContent"] = *outcome;
    return result_response(call.id, std::move(result)).dump();
  } catch (const std::exception& error) {
    return error_response(call.id, error_code::internal_error, fmt::format("Internal error: {}", error.what())).dump();
  }
}

}  // namespace minutari::mcp
