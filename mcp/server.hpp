#pragma once

#include "mcp/json_rpc.hpp"

#include <stop_token>
#include <string>
#include <string_view>
#include <variant>

// One Model Context Protocol session: the handshake, the protocol revision agreed in it, and the answers to
// every request that follows. Tool calls, which read the library, are handed back to be run apart from the
// reading of input, so that a long one keeps no other message waiting.
namespace minutari::mcp {

inline constexpr std::string_view latest_revision = "2025-06-18";
inline constexpr std::string_view oldest_revision = "2024-11-05";

// A tools/call request of a known tool, with what its answer needs. It keeps the request's text, not its
// parsed arguments: a call may wait behind others, and text takes a known, far smaller amount of memory.
struct ToolCall {
  Json id;
  std::string name;
  std::string request;
  bool structured = false;  // the agreed revision has structured results
};

// A client's notifications/cancelled: the request it no longer wants answered.
struct Cancellation {
  Json request_id;
};

// What one line asks for: nothing, the line to write back, a tool call to run, or a cancellation.
using Handled = std::variant<std::monostate, std::string, ToolCall, Cancellation>;

class Server {
 public:
  // `demo`: the server reads the demo library rather than the user's.
  explicit Server(bool demo) : demo_(demo) {}

  Handled handle_line(std::string_view line);
  // The response line of a tool call, from any thread; `stop` ends its reads of the library at once.
  std::string run(const ToolCall& call, std::stop_token stop) const;
  // Readies the library for the first call (read_library_ahead).
  void prepare() const;

 private:
  Json answer(const Message& message);
  Json initialize(const Received& params);
  ToolCall tool_call(const Message& message, std::string_view line) const;

  bool demo_;
  std::string revision_{latest_revision};
};

}  // namespace minutari::mcp
