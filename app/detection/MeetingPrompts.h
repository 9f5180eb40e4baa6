#pragma once

#include <QString>

#include <functional>

namespace minutari::app {

// What the meeting detector asks of the user: whether to record a meeting it noticed, and word that a
// recording started by itself.
class MeetingPrompts {
 public:
  enum class Choice { record = 0, dismiss = 1, alwaysRecord = 2, timedOut = 3 };
  using Answer = std::function<void(Choice choice)>;

  virtual ~MeetingPrompts() = default;

  // Asks whether to record the meeting of `appName`, unless a prompt for `bundleID` is waiting already.
  // `answer` is called exactly once for a prompt that was posted (the user's choice or the time-out), and
  // never for a refused duplicate or a withdrawn prompt.
  virtual void postMeetingPrompt(const QString& bundleID, const QString& appName, Answer answer) = 0;
  virtual void postAutoStarted(const QString& appName) = 0;
  // Takes back the prompt waiting for `bundleID`, if any: its meeting is over.
  virtual void withdrawPrompt(const QString& bundleID) = 0;
};

}  // namespace minutari::app
