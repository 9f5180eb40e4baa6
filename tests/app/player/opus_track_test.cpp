// The stored tracks played straight from their Ogg Opus files: the frames the core's own decoder finds, at
// whatever frame playback jumps to.
#include "app/player/OpusTrack.h"
#include "core/audio/opus_reader.hpp"
#include "tests/app/testing/PlayerFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace minutari::app {
namespace {

// Both decoders run libopus, one in floats and one in 16-bit.
constexpr float sameSample = 2e-3F;
// After a jump the decoder starts afresh and takes a few thousand frames to settle on exactly the samples of
// a decoder that read from the start.
constexpr float samePlace = 0.15F;

// Noise at a third of full scale: no two neighbouring frames alike, so a frame out of place shows.
std::vector<int16_t> noise(size_t samples) {
  std::mt19937 generator(57);
  std::uniform_int_distribution<int> level(-10000, 10000);
  std::vector<int16_t> values(samples);
  for (auto& value : values) value = static_cast<int16_t>(level(generator));
  return values;
}

class OpusTrackTest : public ::testing::Test {
 protected:
  // A stored track and what the core decodes from it, interleaved 16-bit.
  struct Stored {
    std::unique_ptr<OpusTrack> track;
    std::vector<int16_t> decoded;
    int channels = 1;
  };

  Stored store(double secs, uint16_t channels) {
    const QString path = dir.filePath(QStringLiteral("track%1.opus").arg(++written));
    test::writeStoredTrack(path, noise(static_cast<size_t>(std::llround(secs * 48000)) * channels), channels);
    auto decoded = audio::decode_opus_i16(path.toStdString());
    auto track = OpusTrack::open(path);
    if (!decoded || !track) throw std::runtime_error("cannot read " + path.toStdString());
    return {std::move(*track), std::move(decoded->samples), decoded->channels};
  }

  // The greatest difference between `stereo`, read from frame `first` on, and the core's frames there; a
  // mono track is expected on both sides.
  static float worstDifference(const Stored& stored, int64_t first, const std::vector<float>& stereo, float gain) {
    float worst = 0;
    for (size_t frame = 0; frame < stereo.size() / 2; ++frame) {
      const auto at = static_cast<size_t>((first + static_cast<int64_t>(frame)) * stored.channels);
      for (size_t side = 0; side < 2; ++side) {
        const float expected = at < stored.decoded.size()
                                   ? gain * stored.decoded[at + (stored.channels == 2 ? side : 0)] / 32768.0F
                                   : 0.0F;
        worst = std::max(worst, std::abs(stereo[frame * 2 + side] - expected));
      }
    }
    return worst;
  }

  QTemporaryDir dir;
  int written = 0;
};

TEST_F(OpusTrackTest, ReadsTheFramesTheCoreDecodesInMonoAndStereo) {
  for (const uint16_t channels : {uint16_t{1}, uint16_t{2}}) {
    SCOPED_TRACE(channels);
    const auto stored = store(1.5, channels);
    ASSERT_EQ(stored.channels, channels);
    EXPECT_EQ(stored.track->frames(), static_cast<int64_t>(stored.decoded.size() / channels));
    EXPECT_EQ(stored.track->frames(), 72000);

    std::vector<float> whole(static_cast<size_t>(stored.track->frames() * 2), 0.0F);
    stored.track->mixInto(0, whole, 1.0F);
    EXPECT_LT(worstDifference(stored, 0, whole, 1.0F), sameSample);
  }
}

TEST_F(OpusTrackTest, AJumpLandsOnTheFrameAskedForAndAddsAtItsGain) {
  const auto stored = store(3, 1);
  struct Read {
    int64_t first;
    size_t frames;
    float gain;
  };
  // Forward, back, straight on, across a page, over the end, and back to the start.
  const Read reads[] = {{100000, 480, 1.0F}, {12345, 1000, 0.5F}, {13345, 960, 1.0F},
                        {47999, 4000, 0.25F}, {143500, 1000, 1.0F}, {0, 480, 1.0F}};
  for (const auto& read : reads) {
    SCOPED_TRACE(read.first);
    // What is already there stays: the track adds to the mix.
    std::vector<float> stereo(read.frames * 2, 0.125F);
    stored.track->mixInto(read.first, stereo, read.gain);
    for (float& sample : stereo) sample -= 0.125F;
    // The frames asked for, not their neighbours: far closer to the core's frames there than to the frames
    // one either side.
    const float here = worstDifference(stored, read.first, stereo, read.gain);
    const float oneOff = std::min(worstDifference(stored, read.first - 1, stereo, read.gain),
                                  worstDifference(stored, read.first + 1, stereo, read.gain));
    EXPECT_LT(here, samePlace);
    EXPECT_LT(here * 4, oneOff);
  }
  std::vector<float> pastTheEnd(960, 0.125F);
  stored.track->mixInto(144000, pastTheEnd, 1.0F);
  EXPECT_TRUE(std::ranges::all_of(pastTheEnd, [](float sample) { return sample == 0.125F; }));
}

TEST_F(OpusTrackTest, RefusesWhatIsNotAnOggOpusFile) {
  const QString text = dir.filePath(QStringLiteral("text.opus"));
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("plain text, not audio");
  file.close();
  for (const QString& path : {text, dir.filePath(QStringLiteral("missing.opus"))}) {
    const auto track = OpusTrack::open(path);
    ASSERT_FALSE(track) << path.toStdString();
    EXPECT_TRUE(track.error().startsWith(path + QStringLiteral(": "))) << track.error().toStdString();
  }
}

}  // namespace
}  // namespace minutari::app
