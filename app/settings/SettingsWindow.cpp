#include "app/settings/SettingsWindow.h"

#include "app/settings/GeneralTab.h"
#include "app/settings/IntegrationsTab.h"
#include "app/settings/SettingsModel.h"
#include "app/settings/SettingsWidgets.h"
#include "app/settings/SummaryTab.h"
#include "app/settings/TranscriptionTab.h"
#include "app/support/UserDefaults.h"

#include <QScrollArea>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace minutari::app {

namespace {

const QString geometryKey = QStringLiteral("MinutariSettings");

}  // namespace

SettingsWindow::SettingsWindow(SettingsModel& model, UserDefaults& defaults, QWidget* parent)
    : QWidget(parent, Qt::Window), model_(model), defaults_(defaults), tabs_(new QTabWidget(this)),
      general_(new GeneralTab(model)), transcription_(new TranscriptionTab(model)), summary_(new SummaryTab(model)),
      integrations_(new IntegrationsTab(model)) {
  setWindowTitle(QStringLiteral("Settings"));
  setMinimumSize(520, 460);
  tabs_->addTab(scrollingTab(general_), style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("General"));
  tabs_->addTab(scrollingTab(transcription_), style()->standardIcon(QStyle::SP_MediaVolume), QStringLiteral("Transcription"));
  tabs_->addTab(scrollingTab(summary_), style()->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Summary"));
  tabs_->addTab(scrollingTab(integrations_), style()->standardIcon(QStyle::SP_DriveNetIcon), QStringLiteral("Integrations"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  connect(general_, &GeneralTab::runSetupAgainRequested, this, &SettingsWindow::runSetupAgainRequested);

  if (!restoreGeometry(defaults_.value(geometryKey).toByteArray())) {
    resize(640, 560);
    if (const QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
  }
}

void SettingsWindow::showEvent(QShowEvent* event) {
  model_.refreshLocalStatus();
  if (model_.localModel().status == LocalModelStatus::downloading) model_.localPoll().start();
  model_.refreshAllWhisperStatuses();
  if (anyDownloading(model_.whisperDownloads())) model_.whisperPoll().start();
  model_.refreshAllQwenStatuses();
  if (anyDownloading(model_.qwenDownloads())) model_.qwenPoll().start();
  model_.refreshSemanticStatus();
  if (model_.semanticSearchEnabled() && model_.semantic().inProgress()) model_.semanticPoll().start();
  model_.refreshMeetingApps();
  QWidget::showEvent(event);
}

void SettingsWindow::hideEvent(QHideEvent* event) {
  model_.localPoll().stop();
  model_.whisperPoll().stop();
  model_.qwenPoll().stop();
  model_.semanticPoll().stop();
  defaults_.setValue(geometryKey, saveGeometry());
  QWidget::hideEvent(event);
}

}  // namespace minutari::app
