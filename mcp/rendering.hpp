#pragma once

#include "mcp/json_rpc.hpp"

#include <string>
#include <string_view>

// The text an assistant (or a client that shows no structured results) reads for a tool's structured result.
namespace minutari::mcp {

std::string render(std::string_view tool, const Json& result);

}  // namespace minutari::mcp
