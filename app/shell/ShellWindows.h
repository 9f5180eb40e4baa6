#pragma once

#include <QStringList>

#include <functional>

namespace minutari::app {

class RecordingController;

// What the shell uses of the library window.
class LibraryWindows {
 public:
  virtual ~LibraryWindows() = default;
  // Once, at boot: the library follows the recording controller; its window stays hidden.
  virtual void attach(RecordingController& recording) = 0;
  virtual void showLibrary() = 0;
  // The library window with this meeting selected.
  virtual void showMeeting(const QString& meetingID) = 0;
};

// What the shell uses of the settings window.
class SettingsWindows {
 public:
  virtual ~SettingsWindows() = default;
  // At boot: fills the settings from the core and hands the stored API keys to it.
  virtual void loadFromDisk() = 0;
  virtual void show() = 0;
  // Before the user's Quit: prompt edits not saved are settled as closing the settings window settles them.
  // False when the user would rather keep the application running.
  virtual bool settleUnsavedEdits() = 0;
};

// What the shell uses of the first-run pages.
class OnboardingWindows {
 public:
  virtual ~OnboardingWindows() = default;
  // Shows the pages; `onFinish` runs once, when the user is through.
  virtual void present(std::function<void()> onFinish) = 0;
};

// Stands in for the windows that are not built yet: it logs and records each call, and the onboarding
// either finishes at once or waits until `finishOnboarding`.
class RecordingStubWindows : public LibraryWindows, public SettingsWindows, public OnboardingWindows {
 public:
  explicit RecordingStubWindows(bool onboardingFinishesAtOnce) : finishAtOnce_(onboardingFinishesAtOnce) {}

  void attach(RecordingController& recording) override;
  void showLibrary() override;
  void showMeeting(const QString& meetingID) override;
  void loadFromDisk() override;
  void show() override;
  bool settleUnsavedEdits() override;
  void present(std::function<void()> onFinish) override;

  void finishOnboarding();
  const QStringList& calls() const { return calls_; }

 private:
  void record(const QString& call);

  bool finishAtOnce_;
  std::function<void()> onFinish_;
  QStringList calls_;
};

}  // namespace minutari::app
