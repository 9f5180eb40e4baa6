#include "app/settings/SettingsWindow.h"

#include "app/platform/symbols/Symbols.h"
#include "app/settings/GeneralTab.h"
#include "app/settings/IntegrationsTab.h"
#include "app/settings/PromptEditor.h"
#include "app/settings/SettingsModel.h"
#include "app/settings/SettingsWidgets.h"
#include "app/settings/SummaryTab.h"
#include "app/settings/TranscriptionTab.h"
#include "app/shell/WindowActivation.h"
#include "app/support/ScreenFit.h"
#include "app/support/UserDefaults.h"
#include "app/support/WindowRole.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QScrollArea>
#include <QShortcut>
#include <QTabBar>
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
  readAsWindow(*this);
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
  // Read as what it is: the window's sections, one of which is selected.
  tabs_->tabBar()->setAccessibleName(QStringLiteral("Settings sections"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  connect(general_, &GeneralTab::runSetupAgainRequested, this, &SettingsWindow::runSetupAgainRequested);
  addKeys();

  if (restoreGeometry(defaults_.value(geometryKey).toByteArray())) {
    setGeometry(fittedFrame(geometry(), availableGeometryAround(geometry())));
  } else {
    setGeometry(centredFrame(QSize(640, 560), availableGeometryAround(geometry())));
  }
}

// The window's keys come before the focused field's: a picker would take Ctrl+PageDown for its last entry and
// save it.
void SettingsWindow::addKeys() {
  const auto switchTab = [this](int step) {
    tabs_->setCurrentIndex((tabs_->currentIndex() + step + tabs_->count()) % tabs_->count());
  };
  for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, [switchTab] { switchTab(1); });
  }
  for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                   QKeySequence(Qt::CTRL | Qt::Key_PageUp)}) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, [switchTab] { switchTab(-1); });
  }
  auto* close = new QShortcut(this);
  // Every binding the desktop has for closing a window: Ctrl+W, and Ctrl+F4 where it has that too.
  QList<QKeySequence> closing = QKeySequence::keyBindings(QKeySequence::Close);
  closing.append(QKeySequence(Qt::Key_Escape));
  close->setKeys(closing);
  connect(close, &QShortcut::activated, this, &QWidget::close);
  // A tab entered with the focus on the page before puts it on the tab bar rather than on the new page's first
  // field, which the next stray key would change.
  connect(tabs_, &QTabWidget::currentChanged, this, [this] {
    QWidget* focused = focusWidget();
    if (focused != nullptr && focused != tabs_->tabBar() && tabs_->isAncestorOf(focused)) tabs_->tabBar()->setFocus();
  });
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

void SettingsWindow::closeEvent(QCloseEvent* event) {
  if (!settleUnsavedPrompts()) return event->ignore();
  QWidget::closeEvent(event);
}

// Kept unseen in a closed window, an edit would surprise its author the next time; dropped unasked, it would be
// lost. The author says which, with the edits in sight.
bool SettingsWindow::settleUnsavedPrompts() {
  QList<PromptEditor*> unsaved;
  QStringList titles;
  for (PromptEditor* editor : summary_->promptEditors()) {
    if (!editor->hasUnsavedEdit()) continue;
    unsaved.append(editor);
    titles.append(editor->title());
  }
  if (unsaved.isEmpty()) return true;
  showInFront(*this);
  QMessageBox box(QMessageBox::Question, windowTitle(), QStringLiteral("Save the changes to your prompts?"),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
  box.setTextFormat(Qt::PlainText);
  box.setInformativeText(QStringLiteral("Not saved: %1.").arg(titles.join(QStringLiteral(", "))));
  box.setDefaultButton(QMessageBox::Save);
  const int answer = box.exec();
  if (answer == QMessageBox::Cancel) return false;
  for (PromptEditor* editor : unsaved) {
    if (answer == QMessageBox::Save) {
      editor->saveEdit();
    } else {
      editor->dropEdit();
    }
  }
  return true;
}

}  // namespace minutari::app
