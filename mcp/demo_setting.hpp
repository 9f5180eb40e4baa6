#pragma once

// Whether the application shows the demo library: its user default, which the server follows so that an
// assistant sees what the user sees.
namespace minutari::mcp {

bool demo_mode_on();

}  // namespace minutari::mcp
