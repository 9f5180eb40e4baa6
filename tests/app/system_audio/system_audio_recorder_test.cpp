#include "app/support/SerialQueue.h"
#include "app/system_audio/SystemAudioRecorder.h"
#include "app/system_audio/SystemTap.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/app/testing/AudioFixtures.h"
#include "tests/app/testing/PulseSinks.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cmath>
#include <span>
#include <vector>

namespace minutari::app {
namespace {

using test::NullSink;
using test::waitFor;

// The RMS of a sine of amplitude 0.5 (-6 dBFS).
constexpr float toneLevel = 0.35355F;

class SystemAudioRecorderTest : public ::testing::Test {
 protected:
  QString wavPath() const { return dir_.filePath(QStringLiteral("meeting.sys.wav")); }

  std::expected<void, QString> start(uint32_t device, std::shared_ptr<SystemTap> preArmed = {}) {
    return recorder_.start(wavPath(), TapTarget::allOutput(), device, [this] {
      ++firstBuffers_;
      firstBufferOnGuiThread_ = QThread::currentThread() == QCoreApplication::instance()->thread();
    }, std::move(preArmed));
  }

  bool levelNearTone() {
    return waitFor([&] { return std::abs(recorder_.level() - toneLevel) < 0.03F; });
  }

  QTemporaryDir dir_;
  // The track is timed by the core's clock, which the stand-in core runs as the core does.
  fake::FakeCore core_;
  SystemAudioRecorder recorder_;
  int firstBuffers_ = 0;
  bool firstBufferOnGuiThread_ = false;
};

TEST_F(SystemAudioRecorderTest, RecordsA44kDeviceAs48kStereoWithItsLevelAndACompleteFile) {
  NullSink speakers("Speakers 44.1", 44100, true);
  test::TonePlayer tone(speakers.name(), 8.0, 0.5F);
  ASSERT_TRUE(start(speakers.deviceID()));
  EXPECT_TRUE(recorder_.isRecording());
  EXPECT_EQ(recorder_.tap()->wrappedOutputDevice(), speakers.deviceID());

  ASSERT_TRUE(waitFor([&] { return firstBuffers_ == 1; }));
  EXPECT_TRUE(firstBufferOnGuiThread_);
  ASSERT_TRUE(levelNearTone()) << recorder_.level();

  // The header is brought up to date while recording, so a crash leaves a readable file.
  ASSERT_TRUE(waitFor([&] {
    auto header = test::readWavHeader(wavPath());
    return header && header->dataSize > 0;
  }));
  const auto midway = *test::readWavHeader(wavPath());
  EXPECT_EQ(midway.dataSize % 4, 0U);
  EXPECT_LE(int64_t{midway.dataSize} + 44, midway.fileSize);

  recorder_.stop();
  EXPECT_FALSE(recorder_.isRecording());
  EXPECT_EQ(recorder_.level(), 0.0F);
  EXPECT_EQ(firstBuffers_, 1);
  const auto header = test::readWavHeader(wavPath());
  ASSERT_TRUE(header);
  EXPECT_EQ(header->format, 1);
  EXPECT_EQ(header->sampleRate, 48000U);
  EXPECT_EQ(header->channels, 2);
  EXPECT_EQ(header->bitsPerSample, 16);
  EXPECT_EQ(int64_t{header->dataSize} + 44, header->fileSize);
  EXPECT_EQ(int64_t{header->riffSize} + 8, header->fileSize);

  // Nothing is written after stop, while the output runs on: a tap of the test's own hears a quarter of a
  // second of it meanwhile.
  // Before the tap, so that they go after it: the tap stops posting, then the queue ends, then the counter.
  std::atomic<int> heard{0};
  SerialQueue queue(QStringLiteral("listener"));
  SystemTap listener;
  ASSERT_TRUE(listener.activate(TapTarget::allOutput(), speakers.deviceID()));
  ASSERT_TRUE(listener.run(queue, [&heard](std::span<const float>, SystemTrackTiming::Instant) { ++heard; }, {}));
  ASSERT_TRUE(waitFor([&] { return heard.load() >= 12; }));
  EXPECT_EQ(QFileInfo(wavPath()).size(), header->fileSize);
}

TEST_F(SystemAudioRecorderTest, RefusesASecondStartAndBadPaths) {
  NullSink speakers("Speakers", 48000, true);
  auto unwritable = recorder_.start(QStringLiteral("/no/such/folder/meeting.sys.wav"), TapTarget::allOutput(),
                                    speakers.deviceID(), {});
  ASSERT_FALSE(unwritable);
  EXPECT_TRUE(unwritable.error().contains(QStringLiteral("/no/such/folder/meeting.sys.wav"))) << unwritable.error().toStdString();
  EXPECT_FALSE(recorder_.isRecording());
  EXPECT_FALSE(recorder_.tap());

  ASSERT_TRUE(start(speakers.deviceID()));
  auto again = start(speakers.deviceID());
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), QStringLiteral("SystemAudioRecorder.start called while already recording"));
  EXPECT_TRUE(recorder_.isRecording());
}

TEST_F(SystemAudioRecorderTest, RetargetMovesTheCaptureIntoTheSameFile) {
  NullSink first("First", 48000, true);
  NullSink second("Second", 44100, true);
  test::TonePlayer tone(second.name(), 8.0, 0.5F);
  ASSERT_TRUE(start(first.deviceID()));
  ASSERT_TRUE(waitFor([&] { return firstBuffers_ == 1; }));
  const auto tap = recorder_.tap();

  recorder_.retarget(second.deviceID());
  ASSERT_TRUE(waitFor([&] { return tap->wrappedOutputDevice() == second.deviceID(); }));
  EXPECT_EQ(recorder_.tap(), tap);
  ASSERT_TRUE(levelNearTone()) << recorder_.level();
  recorder_.stop();

  const auto header = test::readWavHeader(wavPath());
  ASSERT_TRUE(header);
  EXPECT_EQ(header->sampleRate, 48000U);
  EXPECT_EQ(int64_t{header->dataSize} + 44, header->fileSize);
  EXPECT_EQ(firstBuffers_, 1);
}

TEST_F(SystemAudioRecorderTest, RetargetToAVanishedDeviceKeepsCapturingTheOldOne) {
  NullSink speakers("Speakers", 48000, true);
  test::TonePlayer tone(speakers.name(), 8.0, 0.5F);
  uint32_t vanished = 0;
  {
    NullSink headset("Headset", 48000, true);
    vanished = headset.deviceID();
  }
  ASSERT_TRUE(start(speakers.deviceID()));
  ASSERT_TRUE(levelNearTone());

  recorder_.retarget(vanished);
  recorder_.retarget(0);
  // The retargets ran once a buffer queued after them has been handled.
  const int64_t before = QFileInfo(wavPath()).size();
  ASSERT_TRUE(waitFor([&] { return QFileInfo(wavPath()).size() > before + 48000; }));
  EXPECT_TRUE(recorder_.isRecording());
  EXPECT_EQ(recorder_.tap()->wrappedOutputDevice(), speakers.deviceID());
  EXPECT_TRUE(levelNearTone());
}

TEST_F(SystemAudioRecorderTest, IdleRetargetAndStopDoNothing) {
  recorder_.retarget(3);
  recorder_.stop();
  recorder_.stop();
  EXPECT_FALSE(recorder_.isRecording());
  EXPECT_FALSE(recorder_.tap());
  EXPECT_EQ(recorder_.level(), 0.0F);
}

TEST_F(SystemAudioRecorderTest, UsesAnActivePreArmedTapAndIgnoresAnInactiveOne) {
  NullSink armedOn("Armed", 48000, true);
  NullSink requested("Requested", 48000, true);
  auto armed = std::make_shared<SystemTap>();
  ASSERT_TRUE(armed->activate(TapTarget::allOutput(), armedOn.deviceID()));
  ASSERT_TRUE(start(requested.deviceID(), armed));
  EXPECT_EQ(recorder_.tap(), armed);
  EXPECT_EQ(recorder_.tap()->wrappedOutputDevice(), armedOn.deviceID());
  recorder_.stop();
  EXPECT_FALSE(armed->activated());

  auto inactive = std::make_shared<SystemTap>();
  ASSERT_TRUE(start(requested.deviceID(), inactive));
  EXPECT_NE(recorder_.tap(), inactive);
  EXPECT_EQ(recorder_.tap()->wrappedOutputDevice(), requested.deviceID());
}

TEST_F(SystemAudioRecorderTest, TapTornDownFromOutsideStopsTheRecording) {
  NullSink speakers("Speakers", 48000, true);
  ASSERT_TRUE(start(speakers.deviceID()));
  recorder_.tap()->invalidate();
  EXPECT_FALSE(recorder_.isRecording());
  EXPECT_FALSE(recorder_.tap());
  const auto header = test::readWavHeader(wavPath());
  ASSERT_TRUE(header);
  EXPECT_EQ(int64_t{header->dataSize} + 44, header->fileSize);
}

// The largest absolute 16-bit sample of a finished WAV's data.
int peakOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray bytes = file.readAll().mid(44);
  int peak = 0;
  for (qsizetype at = 0; at + 1 < bytes.size(); at += 2) {
    const auto sample = static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
    peak = std::max(peak, std::abs(int{sample}));
  }
  return peak;
}

TEST_F(SystemAudioRecorderTest, RemovedOutputIsFollowedToTheNewDefaultAndNeverToTheMicrophone) {
  // The microphone is the default input: a stream the server moved off the removed output would land on it.
  test::PrivatePulse server({"module-null-sink sink_name=fallback", "module-sine-source source_name=mic rate=48000"});
  test::pactl({"set-default-source", "mic"});
  test::PulseModule headset({"module-null-sink", "sink_name=headset"});
  test::pactl({"set-default-sink", "headset"});
  QSignalSpy interrupted(&recorder_, &SystemAudioRecorder::captureInterrupted);
  QSignalSpy resumed(&recorder_, &SystemAudioRecorder::captureResumed);
  ASSERT_TRUE(start(0));
  ASSERT_TRUE(waitFor([&] { return firstBuffers_ == 1; }));

  headset.unload();
  ASSERT_TRUE(waitFor([&] { return resumed.count() == 1; }));
  ASSERT_EQ(interrupted.count(), 1);
  EXPECT_FALSE(interrupted.first().at(0).toBool());
  const auto device = resumed.first().at(0).value<AudioOutputDevice>();
  EXPECT_EQ(device.uid, QStringLiteral("fallback"));
  EXPECT_EQ(recorder_.tap()->wrappedOutputDevice(), device.id);
  EXPECT_TRUE(recorder_.isRecording());

  const int64_t before = QFileInfo(wavPath()).size();
  ASSERT_TRUE(waitFor([&] { return QFileInfo(wavPath()).size() > before + 4 * 48000; }));
  recorder_.stop();
  const auto header = test::readWavHeader(wavPath());
  ASSERT_TRUE(header);
  EXPECT_EQ(int64_t{header->dataSize} + 44, header->fileSize);
  // Both outputs were silent: any sound in the track is the microphone's.
  EXPECT_EQ(peakOf(wavPath()), 0);
}

TEST_F(SystemAudioRecorderTest, RestartedServerIsReconnectedIntoTheSameFile) {
  test::PrivatePulse server({"module-null-sink sink_name=private_sink"});
  QSignalSpy interrupted(&recorder_, &SystemAudioRecorder::captureInterrupted);
  QSignalSpy resumed(&recorder_, &SystemAudioRecorder::captureResumed);
  ASSERT_TRUE(start(0));
  ASSERT_TRUE(waitFor([&] { return firstBuffers_ == 1; }));
  const auto tap = recorder_.tap();

  server.restart();
  ASSERT_TRUE(waitFor([&] { return resumed.count() == 1; }));
  ASSERT_EQ(interrupted.count(), 1);
  EXPECT_TRUE(interrupted.first().at(0).toBool());
  EXPECT_EQ(resumed.first().at(0).value<AudioOutputDevice>().uid, QStringLiteral("private_sink"));
  EXPECT_EQ(recorder_.tap(), tap);
  const int64_t before = QFileInfo(wavPath()).size();
  ASSERT_TRUE(waitFor([&] { return QFileInfo(wavPath()).size() > before + 4 * 48000; }));
  EXPECT_TRUE(recorder_.isRecording());
  recorder_.stop();
  const auto header = test::readWavHeader(wavPath());
  ASSERT_TRUE(header);
  EXPECT_EQ(int64_t{header->dataSize} + 44, header->fileSize);
}

TEST_F(SystemAudioRecorderTest, ServerThatStaysAwayEndsTheRecordingWithACompleteFileAndTheReason) {
  test::PrivatePulse server({"module-null-sink sink_name=private_sink"});
  recorder_.setRecoveryLimit(std::chrono::milliseconds(300));
  QSignalSpy abandoned(&recorder_, &SystemAudioRecorder::captureAbandoned);
  ASSERT_TRUE(start(0));
  ASSERT_TRUE(waitFor([&] { return firstBuffers_ == 1; }));
  server.kill();
  ASSERT_TRUE(waitFor([&] { return !recorder_.isRecording(); }));
  ASSERT_EQ(abandoned.count(), 1);
  EXPECT_EQ(abandoned.first().at(0).toString(), QStringLiteral("the audio server did not come back"));
  EXPECT_FALSE(recorder_.tap());
  const auto header = test::readWavHeader(wavPath());
  ASSERT_TRUE(header);
  EXPECT_EQ(int64_t{header->dataSize} + 44, header->fileSize);
}

// Audio that comes three seconds late gets three seconds of silence in its track. That silence belongs to
// the track it is in: a recording that follows, even while its capture is still starting, is told of none.
TEST_F(SystemAudioRecorderTest, TheSilenceForLateAudioIsToldForItsOwnTrackOnly) {
  test::PrivatePulse server({"module-null-sink sink_name=private_sink"});
  std::atomic<int64_t> late{0};
  auto& handlers = core_.handlers();
  handlers.recording_clock_now = [&late, boot = handlers.recording_clock_now] { return boot() + late.load(); };
  ASSERT_TRUE(start(0));
  ASSERT_TRUE(waitFor([&] { return QFileInfo(wavPath()).size() > 44 + 8 * 48000; }));
  late = std::chrono::nanoseconds(std::chrono::seconds(3)).count();
  ASSERT_TRUE(waitFor([&] { return !recorder_.filled(wavPath()).empty(); }, 30'000));
  recorder_.stop();
  const auto filled = recorder_.filled(wavPath());
  ASSERT_EQ(filled.size(), 1u);
  EXPECT_NEAR(static_cast<double>(filled.front().length.count()), 3000.0, 100.0);

  const QString next = dir_.filePath(QStringLiteral("next.sys.wav"));
  EXPECT_TRUE(recorder_.filled(next).empty());
  ASSERT_TRUE(recorder_.start(next, TapTarget::allOutput(), 0, [] {}));
  EXPECT_TRUE(recorder_.filled(next).empty());
  EXPECT_TRUE(recorder_.filled(wavPath()).empty());
  recorder_.stop();
}

TEST(SystemAudioLevel, IsTheRootMeanSquareCappedAtOne) {
  struct Case {
    std::vector<float> samples;
    std::optional<float> level;
  };
  const std::vector<Case> cases{
      {{}, std::nullopt},
      {{0.0F, 0.0F, 0.0F, 0.0F}, 0.0F},
      {{1.0F, -1.0F, 1.0F, -1.0F}, 1.0F},
      {{2.0F, -2.0F}, 1.0F},
      {{0.5F, 0.0F, -0.5F, 0.0F}, 0.35355F},
  };
  for (const auto& [samples, level] : cases) {
    const auto measured = SystemAudioRecorder::rmsLevel(samples);
    ASSERT_EQ(measured.has_value(), level.has_value());
    if (level) {
      EXPECT_NEAR(*measured, *level, 1e-4F);
    }
  }
}

}  // namespace
}  // namespace minutari::app
