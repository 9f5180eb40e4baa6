#pragma once

#include "app/detection/AudioActivity.h"
#include "app/detection/MeetingPrompts.h"
#include "app/detection/RecordingControl.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace minutari::app {

class AppLaunchWatcher;
class AudioActivityWatcher;

// Turns what the launch and audio watchers notice into recordings: a listed application's launch readies
// the system capture; a meeting's start records at once (auto-record) or asks the user; its end stops the
// recording. A meeting held over an outage of the audio server is let go when its recording stops, so that the
// call its application plays after the server's return is prompted as a new one. During a meeting the recorded
// microphone follows the meeting application's own mute. The audio watcher polls only while a listed
// application runs or a meeting goes on.
class MeetingDetector : public QObject {
  Q_OBJECT

 public:
  struct Watchers {
    std::unique_ptr<AppLaunchWatcher> launches;
    std::unique_ptr<AudioActivityWatcher> audio;

    // The process table and the audio server, each looked at once a second.
    static Watchers system();
  };

  MeetingDetector(std::unique_ptr<RecordingControl> recording, MeetingPrompts& prompts, Watchers watchers,
                  QObject* parent = nullptr);
  ~MeetingDetector() override;

  // Wires the watchers and starts watching; once, on the GUI thread.
  void start();

 private:
  void handleMeetingStarted(const Detection& detection);
  void handleMeetingEnded(const Detection& detection);
  void handleMeetingReleased(const Detection& detection);
  void answerPrompt(MeetingPrompts::Choice choice, const MeetingTarget& target);
  void followInputMute(const QHash<QString, bool>& takingInput);
  void startGuarded(const MeetingTarget& target);
  void syncAudioWatcherGate();
  bool anyWhitelistedAppRunning() const;

  std::unique_ptr<RecordingControl> recording_;
  MeetingPrompts& prompts_;
  Watchers watchers_;
  std::optional<QString> activeBundle_;
  // The active meeting's application stopped taking microphone input, as the last snapshot said.
  bool activeInputMuted_ = false;
};

}  // namespace minutari::app
