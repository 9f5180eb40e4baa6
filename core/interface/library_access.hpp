#pragma once

#include <string>

// Whether the library can be used at all: a recording needs its database open and its folders writable.
namespace minutari::interface {

// What keeps the library from being used, naming its folder; empty when nothing does. Opens the database
// when nothing has yet.
std::string library_unavailable_reason();

}  // namespace minutari::interface
