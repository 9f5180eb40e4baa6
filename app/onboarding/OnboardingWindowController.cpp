#include "app/onboarding/OnboardingWindowController.h"

#include "app/onboarding/OnboardingView.h"
#include "app/platform/permissions/LinuxPermissions.h"
#include "app/settings/SettingsWindow.h"
#include "app/settings/SettingsWindowController.h"
#include "app/shell/WindowActivation.h"
#include "app/support/GuiThread.h"
#include "app/support/WindowRole.h"
#include "app/system_audio/SystemAudioProbe.h"

#include <QCloseEvent>
#include <QShortcut>
#include <QDBusConnection>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace minutari::app {

namespace {

// The window only reports that the user closed it; the controller decides what that means.
class OnboardingWindow : public QWidget {
 public:
  explicit OnboardingWindow(std::function<void()> closed) : closed_(std::move(closed)) {
    setWindowTitle(QStringLiteral("Welcome to Minutari"));
    readAsWindow(*this);
    setFixedSize(OnboardingWindowController::windowSize(screen()));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Esc does what the title bar's close button does, as in the settings window.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    QWidget::closeEvent(event);
    closed_();
  }

 private:
  std::function<void()> closed_;
};

void centreOnScreen(QWidget& window) {
  if (const QScreen* screen = window.screen()) {
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
  }
}

}  // namespace

QSize OnboardingWindowController::windowSize(const QScreen* screen) {
  // Never taller than the screen leaves, nor smaller than the pages need.
  constexpr int width = 560;
  constexpr int least = 540;
  constexpr int most = 680;
  constexpr int screenMargin = 60;
  if (screen == nullptr) return {width, least};
  return {width, std::clamp(screen->availableGeometry().height() - screenMargin, least, most)};
}

OnboardingWindowController::Services OnboardingWindowController::forThisDesktop(std::function<void(int)> exit) {
  return {std::make_shared<LinuxPermissions>(QDBusConnection::sessionBus(), [] { return probeSystemAudioCapture(); }),
          &SettingsModel::thisMachine, std::move(exit)};
}

OnboardingWindowController::OnboardingWindowController(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)),
      window_(std::make_unique<OnboardingWindow>([this] { onClosed(); })) {
  centreOnScreen(*window_);
}

OnboardingWindowController::~OnboardingWindowController() {
  // The view watches the model: it goes first.
  window_.reset();
}

void OnboardingWindowController::makeModel() {
  delete view_;
  model_ = std::make_unique<OnboardingModel>(services_.permissions, services_.machine());
  view_ = new OnboardingView(*model_, window_.get());
  window_->layout()->addWidget(view_);
}

void OnboardingWindowController::present(std::function<void()> onFinish) {
  // A model whose run has finished would report it at once and close the window again.
  if (!model_ || model_->finished()) makeModel();
  startRun(std::move(onFinish), true);
}

void OnboardingWindowController::presentAgain(std::function<void()> onFinish) {
  makeModel();
  startRun(std::move(onFinish), false);
}

void OnboardingWindowController::answerRunSetupAgain(SettingsWindowController& settings) {
  connect(&settings.window(), &SettingsWindow::runSetupAgainRequested, this,
          [this, &settings] { presentAgain([&settings] { settings.model().loadFromDisk(); }); });
}

void OnboardingWindowController::startRun(std::function<void()> onFinish, bool quitsWhenClosed) {
  onFinish_ = std::move(onFinish);
  quitsWhenClosed_ = quitsWhenClosed;
  disconnect(observation_);
  // After `finish()` has returned: the window closes and the callback runs in a later turn.
  observation_ = connect(model_.get(), &OnboardingModel::finishedChanged, this, [this] {
    if (model_->finished()) postTo(this, [this] { onFinished(); });
  });
  showInFront(*window_);
}

void OnboardingWindowController::onFinished() {
  disconnect(observation_);
  quitsWhenClosed_ = false;
  window_->hide();
  if (auto finish = std::exchange(onFinish_, nullptr)) finish();
}

void OnboardingWindowController::onClosed() {
  if (quitsWhenClosed_ && !model_->finished()) services_.exit(0);
}

}  // namespace minutari::app
