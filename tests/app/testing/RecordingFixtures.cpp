#include "tests/app/testing/RecordingFixtures.h"

#include <QFile>

namespace minutari::test {

SavingCore::SavingCore() {
  core.handlers().recording_convert_opus_track = [](const std::string& wav) {
    const std::string opus = wav.substr(0, wav.rfind(".wav")) + ".opus";
    QFile file(QString::fromStdString(opus));
    if (!file.open(QIODevice::WriteOnly)) return CoreResult{"cannot write " + opus, false};
    file.write("OggS");
    return CoreResult{opus, true};
  };
  core.handlers().recording_finalize_meeting = [this](const std::string&, const std::string& mic, const std::string& sys, bool) {
    return SavedTracksFfi{CoreResult{"", true}, finalMic.value_or(mic), finalSys.value_or(sys)};
  };
}

RecordingScene::RecordingScene(app::MeetingWindowCapture::Services windows, bool transcribe)
    : controller({.clock = clock, .windows = std::move(windows), .transcribe = transcribe}) {}

bool RecordingScene::startRecording(const app::MeetingTarget& target) {
  controller.start(target);
  return waitFor([&] { return controller.phase() == app::Phase::recording; });
}

bool RecordingScene::waitUntilSaved() {
  return waitFor([&] { return controller.phase() == app::Phase::done || controller.phase() == app::Phase::failed; });
}

bool RecordingScene::stopRecording() {
  controller.stop();
  return waitUntilSaved();
}

}  // namespace minutari::test
