#include "app/player/MeetingAudioPlayer.h"
#include "app/support/SerialQueue.h"
#include "app/system_audio/SystemTap.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/app/testing/PlayerFixture.h"
#include "tests/app/testing/PulseSinks.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/support/audio_signals.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <mutex>
#include <numbers>

namespace minutari::app {
namespace {

// The power of one frequency in the left channel of interleaved stereo (Goertzel).
double powerAt(const std::vector<float>& stereo, double hz) {
  const double coefficient = 2 * std::cos(2 * std::numbers::pi * hz / 48000);
  double previous = 0;
  double beforePrevious = 0;
  for (size_t i = 0; i < stereo.size(); i += 2) {
    const double current = stereo[i] + coefficient * previous - beforePrevious;
    beforePrevious = previous;
    previous = current;
  }
  return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

// What the sink plays, recorded from its monitor.
class SinkRecording {
 public:
  explicit SinkRecording(const test::NullSink& sink) {
    if (auto armed = tap_.activate(TapTarget::allOutput(), sink.deviceID()); !armed)
      throw std::runtime_error(armed.error().toStdString());
    auto running = tap_.run(queue_, [this](std::span<const float> samples, SystemTrackTiming::Instant) {
      const std::lock_guard lock(mutex_);
      samples_.insert(samples_.end(), samples.begin(), samples.end());
    }, {});
    if (!running) throw std::runtime_error(running.error().toStdString());
  }
  // Drops what was recorded so far, then records `secs` more and returns it.
  std::vector<float> next(double secs) {
    {
      const std::lock_guard lock(mutex_);
      samples_.clear();
    }
    const auto wanted = static_cast<size_t>(secs * 48000 * 2);
    EXPECT_TRUE(test::waitFor([&] {
      const std::lock_guard lock(mutex_);
      return samples_.size() >= wanted;
    })) << "the monitor never recorded " << secs << " s";
    const std::lock_guard lock(mutex_);
    return samples_;
  }

 private:
  // In this order: the tap goes first and posts no more, then the queue ends once its job in progress has
  // run, and only then goes what that job writes to.
  std::mutex mutex_;
  std::vector<float> samples_;
  SerialQueue queue_{QStringLiteral("sink recording")};
  SystemTap tap_;
};

class MeetingPlaybackPulseTest : public ::testing::Test {
 protected:
  Meeting toneMeeting(double secs) {
    auto meeting = playback.meeting(QStringLiteral("A"), secs, secs);
    for (const auto& [track, hz] : {std::pair(meeting.playbackMicPath.shown(), 440.0), std::pair(meeting.sysPath.shown(), 880.0)}) {
      const QString copy = track + QStringLiteral(".wav");
      const auto frames = static_cast<size_t>(secs * 48000);
      test::write_wav_i16(copy.toStdString(), 48000, 1, test::tone_i16(frames, 1, hz, 0.4));
      playback.replaceCopy(track, copy);
    }
    return meeting;
  }
  // Which of the two tones the sink plays louder, once the mix reaches it as `wanted`: how long a change
  // takes to be heard depends on the audio server's latency, which grows on a busy machine.
  double loudnessRatio(SinkRecording& recording, const std::function<bool(double)>& wanted) {
    double ratio = 0;
    for (int attempt = 0; attempt < 8 && !wanted(ratio); ++attempt) {
      recording.next(0.2);
      const auto heard = recording.next(0.3);
      ratio = powerAt(heard, 440) / std::max(powerAt(heard, 880), 1e-12);
    }
    return ratio;
  }

  test::NullSink speakers{"Playback", 48000, true};
  test::ScopedEnv sink{"PULSE_SINK", speakers.name()};
  fake::FakeCore core;
  test::ScriptedPlayback playback{core};
  MeetingAudioPlayer player;
};

TEST_F(MeetingPlaybackPulseTest, EachModeIsHeardAndAChangeDuringPlayTakesEffect) {
  player.load(toneMeeting(20));
  ASSERT_TRUE(test::waitForLoad(player));
  ASSERT_FALSE(player.loadError()) << player.loadError()->toStdString();
  SinkRecording recording(speakers);
  player.setTrackMode(AudioTrackMode::mic);
  player.togglePlayPause();
  EXPECT_GT(loudnessRatio(recording, [](double ratio) { return ratio > 100; }), 100);
  player.setTrackMode(AudioTrackMode::sys);
  EXPECT_LT(loudnessRatio(recording, [](double ratio) { return ratio < 0.01; }), 0.01);
  player.setTrackMode(AudioTrackMode::both);
  const double both = loudnessRatio(recording, [](double ratio) { return ratio > 0.1 && ratio < 10; });
  EXPECT_GT(both, 0.1);
  EXPECT_LT(both, 10);
  EXPECT_TRUE(player.isPlaying());
  ASSERT_TRUE(test::waitFor([&] { return player.positionSecs() > 0.5; }));
}

TEST_F(MeetingPlaybackPulseTest, TheEndOfTheMeetingStopsPlaying) {
  player.load(toneMeeting(1));
  ASSERT_TRUE(test::waitForLoad(player));
  ASSERT_FALSE(player.loadError());
  player.seek(700);
  player.togglePlayPause();
  ASSERT_TRUE(player.isPlaying());
  ASSERT_TRUE(test::waitFor([&] { return !player.isPlaying(); }));
  EXPECT_GE(player.positionSecs(), 0.7);
}

}  // namespace
}  // namespace minutari::app
