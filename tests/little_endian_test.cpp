#include "core/little_endian.hpp"

#include <gtest/gtest.h>

#include <array>

namespace minutari {
namespace {

TEST(FloatsFromLeBytes, ReadsLittleEndianSinglesAndDropsTheRemainder) {
  const std::array<std::byte, 11> bytes{std::byte{0x00}, std::byte{0x00}, std::byte{0x80}, std::byte{0x3f},   // 1.0
                                        std::byte{0x00}, std::byte{0x00}, std::byte{0x20}, std::byte{0xc1},   // -10.0
                                        std::byte{0x01}, std::byte{0x02}, std::byte{0x03}};
  const auto floats = floats_from_le_bytes(bytes);
  ASSERT_EQ(floats.size(), 2u);
  EXPECT_EQ(floats[0], 1.0f);
  EXPECT_EQ(floats[1], -10.0f);
  EXPECT_TRUE(floats_from_le_bytes(std::span(bytes).first(3)).empty());
}

}  // namespace
}  // namespace minutari
