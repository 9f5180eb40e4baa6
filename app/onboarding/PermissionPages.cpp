#include "app/onboarding/PermissionPages.h"

#include "app/onboarding/OnboardingPageParts.h"
#include "app/support/DesktopWording.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace minutari::app {

namespace {

const QString screenKind = QStringLiteral("screen");

QString openSettingsLabel() { return desktopWording(QStringLiteral("Open System Settings\u2026")); }

QHBoxLayout* controlRow(QWidget* row) {
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  return layout;
}

}  // namespace

QWidget* makeWelcomePage(QWidget* parent) {
  auto* page = new QWidget(parent);
  auto* column = pageColumn(page);
  column->addWidget(pageTitle(QStringLiteral("Welcome \U0001F44B"), page));
  column->addWidget(pageText(QStringLiteral("Minutari auto-records your meetings, transcribes both sides locally with "
                                            "Whisper, and (optionally) summarises them."),
                             page));
  column->addWidget(pageText(QStringLiteral("This short setup covers permissions and which models to use. You can "
                                            "change everything later in Settings."),
                             page, 0.92));
  column->addStretch(1);
  return page;
}

PermissionPage::PermissionPage(OnboardingModel& model, OnboardingModel::Permission permission, Texts texts,
                               std::function<void()> request, QWidget* parent)
    : QWidget(parent), model_(model), permission_(permission), settingsKind_(texts.settingsKind),
      badge_(new StatusBadge(this)), request_(largeButton(texts.requestLabel, this)),
      openSettings_(largeButton(openSettingsLabel(), this)), recheck_(new QPushButton(QStringLiteral("Re-check"), this)),
      waiting_(new QWidget(this)), controls_(new QWidget(this)) {
  auto* waitingRow = controlRow(waiting_);
  waitingRow->addWidget(smallSpinner(waiting_));
  auto* waitingText = pageText(QStringLiteral("Waiting for the system\u2026"), waiting_);
  waitingText->setWordWrap(false);
  waitingRow->addWidget(waitingText);
  // It holds the focus while the system is asked, and is read by what it says.
  waiting_->setAccessibleName(waitingText->text());

  auto* row = controlRow(controls_);
  row->addWidget(request_);
  row->addWidget(openSettings_);
  row->addWidget(recheck_);
  row->addWidget(waiting_);
  row->addStretch(1);

  auto* column = pageColumn(this);
  column->addWidget(pageTitle(texts.title, this));
  column->addWidget(pageText(texts.blurb, this));
  column->addWidget(badge_);
  column->addWidget(controls_);
  column->addStretch(1);

  connect(request_, &QPushButton::clicked, this, std::move(request));
  connect(openSettings_, &QPushButton::clicked, this, [this] { model_.openSystemSettings(settingsKind_); });
  connect(recheck_, &QPushButton::clicked, this, [this] { model_.refreshAllPermissionStates(); });
  connect(&model_, &OnboardingModel::permissionsChanged, this, &PermissionPage::showState);
  showState();
}

PermissionPage* PermissionPage::microphone(OnboardingModel& model, QWidget* parent) {
  return new PermissionPage(
      model, OnboardingModel::Permission::microphone,
      {QStringLiteral("Microphone"),
       QStringLiteral("Required so we can record your side of the call. Minutari stores recordings locally and never "
                      "uploads audio."),
       QStringLiteral("Allow microphone access"), QStringLiteral("microphone")},
      [&model] { model.requestMicrophone(); }, parent);
}

PermissionPage* PermissionPage::audioCapture(OnboardingModel& model, QWidget* parent) {
  return new PermissionPage(
      model, OnboardingModel::Permission::audioCapture,
      {QStringLiteral("System audio capture"),
       QStringLiteral("Required to record the other side of meetings \u2014 Zoom, Teams, Slack, etc."),
       QStringLiteral("Probe access now"), QStringLiteral("audio")},
      [&model] { model.probeAudioCapture(); }, parent);
}

PermissionPage* PermissionPage::notifications(OnboardingModel& model, QWidget* parent) {
  return new PermissionPage(
      model, OnboardingModel::Permission::notifications,
      {QStringLiteral("Notifications"),
       QStringLiteral("Optional. With notifications enabled Minutari asks before recording a detected meeting; without "
                      "them you'd only see the prompt in the popover."),
       QStringLiteral("Allow notifications"), QStringLiteral("notifications")},
      [&model] { model.requestNotifications(); }, parent);
}

void PermissionPage::showState() {
  const OnboardingPermissionState state = model_.state(permission_);
  badge_->showState(state);
  const std::pair<QWidget*, bool> shown[] = {
      {request_, state == OnboardingPermissionState::unknown},
      {openSettings_, state == OnboardingPermissionState::denied && model_.canOpenSystemSettings(settingsKind_)},
      {recheck_, state == OnboardingPermissionState::granted || state == OnboardingPermissionState::denied},
      {waiting_, state == OnboardingPermissionState::checking},
  };
  const QWidget* focus = window()->focusWidget();
  const bool focusInRow = focus && controls_->isAncestorOf(focus);
  // Shown first and focused before the focused control goes, so that the focus never passes on.
  for (const auto& [control, visible] : shown) {
    if (visible) control->show();
  }
  if (focusInRow) {
    const auto first = std::ranges::find_if(shown, [](const auto& entry) { return entry.second; });
    if (first != std::end(shown)) first->first->setFocus(Qt::OtherFocusReason);
  }
  for (const auto& [control, visible] : shown) {
    if (!visible) control->hide();
  }
}

ScreenRecordingPage::ScreenRecordingPage(OnboardingModel& model, QWidget* parent)
    : QWidget(parent), model_(model), recordWindow_(new QCheckBox(QStringLiteral("Record the meeting window"), this)),
      status_(new QWidget(this)), badge_(new StatusBadge(status_)), actions_(new QWidget(status_)),
      openSettings_(largeButton(openSettingsLabel(), actions_)),
      recheck_(new QPushButton(QStringLiteral("Re-check"), actions_)) {
  auto* actionRow = controlRow(actions_);
  actionRow->addWidget(openSettings_);
  actionRow->addWidget(recheck_);
  actionRow->addStretch(1);
  auto* statusColumn = new QVBoxLayout(status_);
  statusColumn->setContentsMargins(0, 0, 0, 0);
  statusColumn->setSpacing(14);
  statusColumn->addWidget(badge_);
  statusColumn->addWidget(actions_);

  auto* column = pageColumn(this);
  column->addWidget(pageTitle(QStringLiteral("Record meeting window"), this));
  column->addWidget(pageText(QStringLiteral("Optional. Minutari can capture the meeting app's window as video (HEVC, "
                                            "10 fps, ~120 MB/hour) alongside the audio. If the app has several windows "
                                            "open you'll pick which one when recording starts."),
                             this));
  column->addWidget(recordWindow_);
  column->addWidget(status_);
  column->addStretch(1);

  connect(recordWindow_, &QCheckBox::clicked, this, [this](bool on) {
    model_.settings().setRecordWindow(on);
    model_.refreshScreenRecordingState();
  });
  connect(openSettings_, &QPushButton::clicked, this, [this] { model_.openSystemSettings(screenKind); });
  connect(recheck_, &QPushButton::clicked, this, [this] { model_.refreshScreenRecordingState(); });
  connect(&model_, &OnboardingModel::permissionsChanged, this, &ScreenRecordingPage::showState);
  connect(&model_.settings(), &SettingsModel::switchesChanged, this, &ScreenRecordingPage::showState);
  showState();
}

void ScreenRecordingPage::showState() {
  const bool on = model_.settings().recordWindow();
  const OnboardingPermissionState state = model_.screenRecordingState();
  recordWindow_->setChecked(on);
  status_->setVisible(on);
  badge_->showState(state);
  actions_->setVisible(state != OnboardingPermissionState::granted);
  openSettings_->setVisible(model_.canOpenSystemSettings(screenKind));
}

}  // namespace minutari::app
