#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace minutari::interface {

// Little-endian IEEE 754 singles, four bytes each; a shorter remainder is dropped.
std::vector<float> floats_from_le_bytes(std::span<const std::byte> bytes);

}  // namespace minutari::interface
