#pragma once

#include "app/onboarding/OnboardingModel.h"
#include "app/shell/ShellWindows.h"

#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>
#include <memory>

class QScreen;
class QWidget;

namespace minutari::app {

class OnboardingView;
class SettingsWindowController;

// The one onboarding window of the process: fixed at 560 by 540, "Welcome to Minutari". Each run gets a
// model of its own, made when the run starts (so nothing reads the core before the setup is wanted). When a run finishes the window hides and the run's callback is called once. Closing
// the first-launch run without finishing quits the application, since nothing else on screen would let
// the user quit; closing a rerun only hides the window.
class OnboardingWindowController : public QObject, public OnboardingWindows {
  Q_OBJECT

 public:
  struct Services {
    std::shared_ptr<PermissionBackend> permissions;
    // What each run's settings model uses of this machine.
    std::function<SettingsModel::Machine()> machine;
    // Ends the application with a status.
    std::function<void(int)> exit;
  };
  // This desktop's permissions and settings.
  static Services forThisDesktop(std::function<void(int)> exit);
  // The window's size on `screen`: taller where the screen has the room, so that the lists of models show
  // most of their rows.
  static QSize windowSize(const QScreen* screen);

  explicit OnboardingWindowController(Services services, QObject* parent = nullptr);
  ~OnboardingWindowController() override;

  // The first-launch run.
  void present(std::function<void()> onFinish) override;
  // A fresh run from the welcome page; `onFinish` runs once when it finishes.
  void presentAgain(std::function<void()> onFinish = {});
  // The settings window's "Run setup again" starts a rerun, whose end reloads that window's settings, so
  // its next save cannot write back what the rerun replaced.
  void answerRunSetupAgain(SettingsWindowController& settings);

  // The current run's; there is none before the first.
  OnboardingModel& model() const { return *model_; }
  OnboardingView& view() const { return *view_; }
  QWidget& window() const { return *window_; }

 private:
  void startRun(std::function<void()> onFinish, bool quitsWhenClosed);
  void makeModel();
  void onFinished();
  void onClosed();

  Services services_;
  std::unique_ptr<OnboardingModel> model_;
  std::unique_ptr<QWidget> window_;
  OnboardingView* view_ = nullptr;
  QMetaObject::Connection observation_;
  std::function<void()> onFinish_;
  bool quitsWhenClosed_ = false;
};

}  // namespace minutari::app
