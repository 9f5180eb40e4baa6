#pragma once

#include <concepts>
#include <cstddef>
#include <span>
#include <type_traits>
#include <vector>

// Fixed-width integers in little-endian byte order, as WAV and Ogg headers and stored vectors hold them,
// whatever the host.
namespace minutari {

template <class Byte>
concept byte_like = sizeof(Byte) == 1 && (std::same_as<std::remove_const_t<Byte>, std::byte> ||
                                          std::same_as<std::remove_const_t<Byte>, unsigned char>);

template <std::integral T, byte_like Byte>
void store_le(Byte* out, T value) {
  auto bits = static_cast<std::make_unsigned_t<T>>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<Byte>((bits >> (8 * i)) & 0xFF);
}

template <std::integral T, byte_like Byte>
T load_le(const Byte* in) {
  std::make_unsigned_t<T> bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i)
    bits |= static_cast<std::make_unsigned_t<T>>(static_cast<unsigned char>(in[i])) << (8 * i);
  return static_cast<T>(bits);
}

// Little-endian IEEE 754 singles, four bytes each; a shorter remainder is dropped.
std::vector<float> floats_from_le_bytes(std::span<const std::byte> bytes);

}  // namespace minutari
