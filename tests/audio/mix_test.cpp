#include "core/audio/mix.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace minutari::audio::mix {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(MixTwoMono, SumsWithoutScalingAndClampsInsteadOfWrapping) {
  EXPECT_THAT(mix_two_mono(std::vector<int16_t>{30000, 1, 2}, std::vector<int16_t>{30000, -1}),
              ElementsAre(32767, 0, 2));
  EXPECT_THAT(mix_two_mono(std::vector<int16_t>{-30000}, std::vector<int16_t>{-30000, 5}), ElementsAre(-32768, 5));
  EXPECT_THAT(mix_two_mono({}, {}), IsEmpty());
}

TEST(DownmixToMono, AveragesEachFrameTruncatingTowardZero) {
  const std::vector<int16_t> stereo = {100, 201, -3, 0, 7};
  EXPECT_THAT(downmix_to_mono(stereo, 2), ElementsAre(150, -1));  // the lone 7 is dropped
  EXPECT_THAT(downmix_to_mono(stereo, 1), ElementsAre(100, 201, -3, 0, 7));
  EXPECT_THAT(downmix_to_mono(stereo, 0), ElementsAre(100, 201, -3, 0, 7));
  EXPECT_THAT(downmix_to_mono(std::vector<int16_t>{32767, 32767, 32767, -32768, -32768, -32768}, 3),
              ElementsAre(32767, -32768));
  EXPECT_THAT(downmix_to_mono(std::vector<int16_t>{1, 2}, 3), IsEmpty());
}

}  // namespace
}  // namespace minutari::audio::mix
