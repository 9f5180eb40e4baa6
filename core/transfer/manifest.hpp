#pragma once

#include "core/error.hpp"
#include "core/transfer/bundle.hpp"

#include <string>
#include <string_view>

// The bundle's "manifest.json": one Bundle as pretty-printed JSON (two spaces per level, keys in field order,
// every key present, absent values as null, no line break at the end).
namespace minutari::transfer {

// Text that is not valid UTF-8 is written with U+FFFD in place of each ill-formed sequence.
Result<std::string> write_manifest(const Bundle& bundle);

// Reads a manifest strictly: every record as an object (keys in any order, unknown keys skipped, a known
// key twice refused, required keys checked in field order, a missing nullable key read as null) or as an
// array of all its fields in order; integers, texts and booleans only as their own JSON types. The first
// refusal ends the reading with one message naming the problem and its line and column. The version is not
// judged here.
Result<Bundle> read_manifest(std::string_view text);

}  // namespace minutari::transfer
