#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <variant>

// JSON-RPC 2.0 as the server speaks it: one message per line, requests and notifications in, responses out.
namespace minutari::mcp {

// What the server writes: keys in the order they are written.
using Json = nlohmann::ordered_json;
// What a client sent. Its keys are looked up, never written back in order; an ordered object finds each key
// by walking the ones before it, which made reading an object of many keys take time in the square of their
// number.
using Received = nlohmann::json;

namespace error_code {
inline constexpr int parse_error = -32700;
inline constexpr int invalid_request = -32600;
inline constexpr int method_not_found = -32601;
inline constexpr int invalid_params = -32602;
inline constexpr int internal_error = -32603;
inline constexpr int server_busy = -32000;  // of the range JSON-RPC leaves to servers
}  // namespace error_code

// A request (with an id, to be answered) or a notification (without one).
struct Message {
  Json id;
  bool notification = false;
  std::string method;
  Received params;  // an object; empty when the message has none
};

// Nothing to answer: a client's response (the server asks nothing), or a notification that cannot be read
// (notifications are never answered, not even with an error).
struct Ignored {};

// What one line holds: a message, nothing to answer, or the error response that answers it at once.
using Incoming = std::variant<Message, Ignored, Json>;
Incoming read_message(std::string_view line);

Json result_response(const Json& id, Json result);
Json error_response(const Json& id, int code, std::string_view message);

}  // namespace minutari::mcp
