#pragma once

#include "mcp/arguments.hpp"
#include "mcp/json_rpc.hpp"

#include <string_view>

// The tools themselves: each reads its arguments and answers with a structured result (the shape its output
// schema in the catalogue describes) or with a sentence saying what was wrong.
namespace minutari::mcp {

// Runs one tool over the user's library, the demo library when `demo`, within the reading budget of one
// call. Every failure, an unknown name too, is a sentence saying what was wrong.
Checked<Json> call_tool(std::string_view name, const Json& arguments, bool demo);

}  // namespace minutari::mcp
