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

}  // namespace

std::optional<std::string> Server::handle_line(std::string_view line) {
  const Incoming incoming = read_message(line);
  if (const auto* error = std::get_if<Json>(&incoming)) return error->dump();
  const auto* message = std::get_if<Message>(&incoming);
  if (message == nullptr || message->notification) return std::nullopt;
  try {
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
  if (message.method == "tools/call") return call_tool(message.params);
  throw ProtocolError{error_code::method_not_found, fmt::format("Method not found: {}", message.method)};
}

Json Server::initialize(const Json& params) {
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

Json Server::call_tool(const Json& params) {
  const auto name = params.find("name");
  if (name == params.end() || !name->is_string()) {
    throw ProtocolError{error_code::invalid_params, "Invalid params: name must be a string"};
  }
  const Json arguments = params.value("arguments", Json::object());
  const auto outcome = mcp::call_tool(name->get<std::string>(), arguments);
  if (!outcome) throw ProtocolError{error_code::invalid_params, fmt::format("Unknown tool: {}", name->get<std::string>())};
  if (!*outcome) return Json{{"content", text_content(outcome->error())}, {"isError", true}};
  Json result{{"content", text_content(render(name->get<std::string>(), **outcome))}};
  if (revision_ == latest_revision) result["structuredContent"] = **outcome;
  return result;
}

}  // namespace minutari::mcp
