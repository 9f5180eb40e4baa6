#include "app/shell/ShellWindows.h"

#include "app/support/Logging.h"

namespace minutari::app {

void RecordingStubWindows::attach(RecordingController&) { record(QStringLiteral("library.attach")); }

void RecordingStubWindows::showLibrary() { record(QStringLiteral("library.show")); }

void RecordingStubWindows::showMeeting(const QString& meetingID) { record(QStringLiteral("library.showMeeting ") + meetingID); }

void RecordingStubWindows::loadFromDisk() { record(QStringLiteral("settings.loadFromDisk")); }

void RecordingStubWindows::show() { record(QStringLiteral("settings.show")); }

bool RecordingStubWindows::settleUnsavedEdits() {
  record(QStringLiteral("settings.settleUnsavedEdits"));
  return true;
}

void RecordingStubWindows::present(std::function<void()> onFinish) {
  record(QStringLiteral("onboarding.present"));
  onFinish_ = std::move(onFinish);
  if (finishAtOnce_) finishOnboarding();
}

void RecordingStubWindows::finishOnboarding() {
  if (auto finish = std::exchange(onFinish_, nullptr)) finish();
}

void RecordingStubWindows::record(const QString& call) {
  qCInfo(lcApplication).noquote() << QStringLiteral("window not available yet: %1").arg(call);
  calls_.append(call);
}

}  // namespace minutari::app
