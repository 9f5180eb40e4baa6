#pragma once

#include "app/recording/RecordingController.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/app/testing/ManualClock.h"
#include "tests/app/testing/PulseSinks.h"
#include "tests/support/env.hpp"

#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace minutari::test {

// The stand-in core scripted to save recordings: each WAV becomes an ".opus" file beside it, and the
// finalisation names the tracks `finalMic` and `finalSys` (by default the two Opus paths).
class SavingCore {
 public:
  SavingCore();

  fake::FakeCore core;
  std::optional<std::string> finalMic;
  std::optional<std::string> finalSys;
};

// A controller over the stand-in core and the test's own audio server, with a fresh library folder and a
// clock the test moves.
class RecordingScene {
 public:
  explicit RecordingScene(app::MeetingWindowCapture::Services windows = {}, bool transcribe = true);

  // Starts a recording for `target` and waits for the first system buffer to move it to `recording`.
  bool startRecording(const app::MeetingTarget& target = {});
  // Waits until the saving of the last stop has ended, one way or the other.
  [[nodiscard]] bool waitUntilSaved();
  // Stops the recording and waits for its saving to end.
  bool stopRecording();

  QTemporaryDir home;
  ScopedEnv dataHome{"XDG_DATA_HOME", home.path().toStdString()};
  OwnAudioServer audio;
  SavingCore saving;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  app::RecordingController controller;
};

}  // namespace minutari::test
