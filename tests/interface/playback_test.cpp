#include "core/interface/playback.hpp"

#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>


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

}  // namespace
}  // namespace minutari::test
