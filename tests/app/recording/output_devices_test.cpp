// Which output device the system capture follows during a recording, on a real audio server of the test's
// own, and the microphone list read from the core.
#include "app/platform/pulse/DefaultOutputWatcher.h"
#include "app/system_audio/SystemTap.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/app/testing/RecordingFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace minutari::app {
namespace {

using test::waitFor;

class OutputDevices : public ::testing::Test {
 protected:
  uint32_t tapDevice() const { return scene_.controller.recorder().tap()->wrappedOutputDevice(); }
  void makeDefault(const test::NullSink& sink) { test::pactl({"set-default-sink", sink.name()}); }
  // Makes `sink` the default output and returns once the controller has handled the change: it reads the list
  // of outputs afresh then, so a sink added just before shows in its list.
  bool makeDefaultAndWaitForTheController(const test::NullSink& sink) {
    const auto known = scene_.controller.devices().outputDevices().size();
    marks_.push_back(std::make_unique<test::NullSink>("Mark", 48000, false));
    makeDefault(sink);
    return waitFor([&] { return scene_.controller.devices().outputDevices().size() > known; });
  }
  // Makes `sink` the default output and returns once the server has announced it to its listeners, this one
  // of the test's as well as any of the controller's, and the announcement's events here have been handled.
  bool makeDefaultAndWaitForTheServer(const test::NullSink& sink) {
    makeDefault(sink);
    const bool heard = waitFor([&] { return serverDefault_.defaultOutput() == sink.deviceID(); });
    test::settleEvents();
    return heard;
  }

  test::RecordingScene scene_;
  test::NullSink headset_{"Headset", 48000, true};
  test::NullSink loopback_{"Loopback", 48000, false};
  test::NullSink dock_{"Dock", 48000, true};
  std::vector<std::unique_ptr<test::NullSink>> marks_;
  DefaultOutputWatcher serverDefault_;
};

TEST_F(OutputDevices, TheCaptureFollowsTheDefaultOutputToSoundCardsOnly) {
  auto& controller = scene_.controller;
  ASSERT_TRUE(scene_.startRecording());
  const uint32_t speakers = scene_.audio.speakers().deviceID();
  EXPECT_EQ(controller.devices().captureDeviceID(), speakers);
  EXPECT_EQ(controller.devices().outputDevices().size(), 4);

  ASSERT_TRUE(makeDefaultAndWaitForTheController(loopback_));
  EXPECT_EQ(controller.devices().captureDeviceID(), speakers);
  EXPECT_EQ(tapDevice(), speakers);

  makeDefault(headset_);
  ASSERT_TRUE(waitFor([&] { return controller.devices().captureDeviceID() == headset_.deviceID() && tapDevice() == headset_.deviceID(); }));

  // After the stop the listener is gone.
  ASSERT_TRUE(scene_.stopRecording());
  ASSERT_TRUE(makeDefaultAndWaitForTheServer(dock_));
  EXPECT_EQ(controller.devices().captureDeviceID(), headset_.deviceID());
}

TEST_F(OutputDevices, APickedDeviceHoldsUntilTheNextRecording) {
  auto& controller = scene_.controller;
  ASSERT_TRUE(scene_.startRecording());
  controller.devices().selectOutputDevice(headset_.deviceID());
  EXPECT_EQ(controller.devices().captureDeviceID(), headset_.deviceID());
  ASSERT_TRUE(waitFor([&] { return tapDevice() == headset_.deviceID(); }));

  ASSERT_TRUE(makeDefaultAndWaitForTheController(dock_));
  EXPECT_EQ(controller.devices().captureDeviceID(), headset_.deviceID());
  EXPECT_EQ(tapDevice(), headset_.deviceID());
  ASSERT_TRUE(scene_.stopRecording());

  // Outside a recording a choice is only noted.
  controller.devices().selectOutputDevice(scene_.audio.speakers().deviceID());
  EXPECT_EQ(controller.devices().captureDeviceID(), scene_.audio.speakers().deviceID());
  EXPECT_FALSE(controller.recorder().isRecording());

  // The next recording follows the default output again.
  ASSERT_TRUE(scene_.startRecording());
  EXPECT_EQ(controller.devices().captureDeviceID(), dock_.deviceID());
  makeDefault(headset_);
  ASSERT_TRUE(waitFor([&] { return tapDevice() == headset_.deviceID(); }));
  ASSERT_TRUE(scene_.stopRecording());
}

TEST_F(OutputDevices, MicrophonesAreTheCoresNonEmptyLines) {
  auto& handlers = scene_.saving.core.handlers();
  handlers.mic_input_devices = [] { return std::string("Built-in Microphone\n\nUSB Headset\n"); };
  handlers.mic_selected_input_device = [] { return std::string("USB Headset"); };
  scene_.controller.devices().refreshMicDevices();
  EXPECT_EQ(scene_.controller.devices().micDevices(), (QStringList{QStringLiteral("Built-in Microphone"), QStringLiteral("USB Headset")}));
  EXPECT_EQ(scene_.controller.devices().selectedMicDevice(), QStringLiteral("USB Headset"));
  handlers.mic_input_devices = [] { return std::string(); };
  handlers.mic_selected_input_device = [] { return std::string(); };
  scene_.controller.devices().refreshMicDevices();
  EXPECT_TRUE(scene_.controller.devices().micDevices().isEmpty());
  EXPECT_EQ(scene_.controller.devices().selectedMicDevice(), QString());
}

}  // namespace
}  // namespace minutari::app
