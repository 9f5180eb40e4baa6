#pragma once

#include "mcp/json_rpc.hpp"

#include <optional>
#include <string_view>

// The tools the server offers, as `tools/list` describes them: names, what they do, and the JSON Schemas of
// their arguments and of their structured results.
namespace minutari::mcp {

// The tools/list result. Titles and output schemas only for clients of the revision that has them
// (`structured`, 2025-06-18).
Json tool_list(bool structured);

// The JSON Schema of a tool's arguments; none for a name no tool has.
std::optional<Json> input_schema(std::string_view tool);

}  // namespace minutari::mcp
