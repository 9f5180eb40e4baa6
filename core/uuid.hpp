#pragma once

#include <string>

namespace minutari {

// A random version-4 UUID from the system's entropy source, hyphenated lower case (36 characters).
std::string new_uuid_v4();

}  // namespace minutari
