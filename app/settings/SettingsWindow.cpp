#include "app/settings/SettingsWindow.h"

#include "app/platform/symbols/Symbols.h"
#include "app/settings/GeneralTab.h"
#include "app/settings/IntegrationsTab.h"
#include "app/settings/SettingsModel.h"
#include "app/settings/SettingsWidgets.h"
#include "app/settings/SummaryTab.h"
#include "app/settings/TranscriptionTab.h"
#include "app/support/ScreenFit.h"
#include "app/support/UserDefaults.h"

#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace minutari::app {

namespace {

const QString geometryKey = QStringLiteral("MinutariSettings");

}  // namespace

SettingsWindow::SettingsWindow(SettingsModel& model, UserDefaults& defaults, QWidget* parent)
    : QWidget(parent, Qt::Window), model_(model), defaults_(defaults), tabs_(new QTabWidget(this)),
      general_(new GeneralTab(model, defaults.value(QStringLiteral("MnutaDemoMode"), false).toBool())), transcription_(new TranscriptionTab(model)), summary_(new SummaryTab(model)),
      integrations_(new IntegrationsTab(model)) {
  setWindowTitle(QStringLiteral("Settings"));
  setMinimumSize(520, 460);
  const QColor ink = palette().color(QPalette::WindowText);
  auto tabIcon = [&ink](const char* themeName, const char* symbol) {
    return symbols::themed(QString::fromLatin1(themeName), QString::fromLatin1(symbol), ink);
  };
  tabs_->addTab(scrollingTab(general_), tabIcon("preferences-system", "gearshape"), QStringLiteral("General"));
  tabs_->addTab(scrollingTab(transcription_), tabIcon("audio-input-microphone", "waveform"),
                QStringLiteral("Transcription"));
  tabs_->addTab(scrollingTab(summary_), tabIcon("accessories-text-editor", "text.bubble"), QStringLiteral("Summary"));
  tabs_->addTab(scrollingTab(integrations_), tabIcon("application-x-addon", "puzzlepiece.extension"),
                QStringLiteral("Integrations"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  connect(general_, &GeneralTab::runSetupAgainRequested, this, &SettingsWindow::runSetupAgainRequested);

  if (restoreGeometry(defaults_.value(geometryKey).toByteArray())) {
    setGeometry(fittedFrame(geometry(), availableGeometryAround(geometry())));
  } else {
    setGeometry(centredFrame(QSize(640, 560), availableGeometryAround(geometry())));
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
