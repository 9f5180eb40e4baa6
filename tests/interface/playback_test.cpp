#include "core/interface/bytes.hpp"
#include "core/interface/playback.hpp"

#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <array>

namespace minutari::test {
namespace {

TEST(PlaybackMicPath, PrefersTheEchoCancelledTrackWhenPresent) {
  TempDir folder;
  const auto mic = (folder / "b.mic.opus").string();
  EXPECT_EQ(interface::playback_mic_path(mic), mic);

  write_file(folder / "target.opus");
  std::filesystem::create_symlink(folder / "target.opus", folder / "b.mic.clean.opus");
  EXPECT_EQ(interface::playback_mic_path(mic), (folder / "b.mic.clean.opus").string());

  std::filesystem::remove(folder / "target.opus");  // now a dangling link
  EXPECT_EQ(interface::playback_mic_path(mic), mic);
}

TEST(PlaybackMicPath, IllFormedBytesBecomeReplacementCharacters) {
  EXPECT_EQ(interface::playback_mic_path("/nowhere/a\xff.mic.opus"), "/nowhere/a\xef\xbf\xbd.mic.opus");
}

TEST(FloatsFromLeBytes, ReadsLittleEndianSinglesAndDropsTheRemainder) {
  const std::array<std::byte, 11> bytes{std::byte{0x00}, std::byte{0x00}, std::byte{0x80}, std::byte{0x3f},   // 1.0
                                        std::byte{0x00}, std::byte{0x00}, std::byte{0x20}, std::byte{0xc1},   // -10.0
                                        std::byte{0x01}, std::byte{0x02}, std::byte{0x03}};
  const auto floats = interface::floats_from_le_bytes(bytes);
  ASSERT_EQ(floats.size(), 2u);
  EXPECT_EQ(floats[0], 1.0f);
  EXPECT_EQ(floats[1], -10.0f);
  EXPECT_TRUE(interface::floats_from_le_bytes(std::span(bytes).first(3)).empty());
}

}  // namespace
}  // namespace minutari::test
