#pragma once

#include "core/interface/core_result.hpp"

// A second process that only reads the library (the assistants' server) while the application keeps it.
namespace minutari::interface {

// Opens this process's database for reading only, the demo library's when `demo`: nothing is created,
// migrated, repaired or swept. The first call that uses the database; the failure's text when it cannot
// be opened (no library yet), after which every read answers empty.
CoreResult library_open_read_only(bool demo);

}  // namespace minutari::interface
