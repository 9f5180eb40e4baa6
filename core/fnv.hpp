#pragma once

#include <cstdint>
#include <string_view>

namespace minutari {

inline constexpr uint64_t fnv1a_64_offset = 14695981039346656037ULL;

// 64-bit FNV-1a: a hash that is the same in every build and on every platform. Chain calls by passing the
// previous result as `hash`.
constexpr uint64_t fnv1a_64(std::string_view bytes, uint64_t hash = fnv1a_64_offset) {
  for (char byte : bytes) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211ULL;
  }
  return hash;
}

}  // namespace minutari
