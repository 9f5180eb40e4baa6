#pragma once

#include "mcp/arguments.hpp"
#include "mcp/json_rpc.hpp"

#include <optional>
#include <string_view>

// The tools themselves: each reads its arguments and answers with a structured result (the shape its output
// schema in the catalogue describes) or with a sentence saying what was wrong.
namespace minutari::mcp {

// None when no tool has that name.
std::optional<Checked<Json>> call_tool(std::string_view name, const Json& arguments);

}  // namespace minutari::mcp
