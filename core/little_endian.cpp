#include "core/little_endian.hpp"

#include <bit>
#include <cstdint>

namespace minutari {

std::vector<float> floats_from_le_bytes(std::span<const std::byte> bytes) {
  std::vector<float> floats;
  floats.reserve(bytes.size() / 4);
  for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
    floats.push_back(std::bit_cast<float>(load_le<uint32_t>(bytes.data() + at)));
  }
  return floats;
}

}  // namespace minutari
