#pragma once

#include "mcp/json_rpc.hpp"

#include <optional>
#include <string>
#include <string_view>

// One Model Context Protocol session: the handshake, the protocol revision agreed in it, and the answers to
// every request that follows.
namespace minutari::mcp {

inline constexpr std::string_view latest_revision = "2025-06-18";
inline constexpr std::string_view oldest_revision = "2024-11-05";

class Server {
 public:
  // The line to write back for one line read; none for notifications and for clients' responses.
  std::optional<std::string> handle_line(std::string_view line);

 private:
  Json answer(const Message& message);
  Json initialize(const Json& params);
  Json call_tool(const Json& params);

  std::string revision_{latest_revision};
};

}  // namespace minutari::mcp
