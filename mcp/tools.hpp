#pragma once

#include "mcp/arguments.hpp"
#include "mcp/json_rpc.hpp"

#include <stop_token>
#include <string_view>

// The tools themselves: each reads its arguments and answers with a structured result (the shape its output
// schema in the catalogue describes) or with a sentence saying what was wrong.
namespace minutari::mcp {

// Runs one tool over the user's library, the demo library when `demo`, within the reading budget of one
// call and in one state of the library; `stop` ends its reads at once. Every failure, an unknown name too, is
// a sentence saying what was wrong.
Checked<Json> call_tool(std::string_view name, const Received& arguments, bool demo, std::stop_token stop);

// Opens the library and makes, unsent, the list of meetings a call without arguments gets, within the reading
// budget of one call: the first call then costs what any later one does. A library that is not there yet, or
// cannot be read, is left to the first call, which looks for it again and says what failed.
void read_library_ahead(bool demo);

}  // namespace minutari::mcp
