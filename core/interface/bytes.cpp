#include "core/interface/bytes.hpp"

#include <bit>
#include <cstdint>

namespace minutari::interface {

std::vector<float> floats_from_le_bytes(std::span<const std::byte> bytes) {
  std::vector<float> floats;
  floats.reserve(bytes.size() / 4);
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    uint32_t bits = 0;
    for (std::size_t k = 0; k < 4; ++k) bits |= static_cast<uint32_t>(bytes[i + k]) << (8 * k);
    floats.push_back(std::bit_cast<float>(bits));
  }
  return floats;
}

}  // namespace minutari::interface
