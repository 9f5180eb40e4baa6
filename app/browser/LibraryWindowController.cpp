#include "app/browser/LibraryWindowController.h"

#include "app/browser/LibraryContainer.h"
#include "app/browser/LibrarySidebar.h"
#include "app/browser/MeetingsPane.h"
#include "app/browser/SidebarModel.h"
#include "app/browser/LibraryToolbar.h"
#include "app/bridge/CoreValues.h"
#include "app/library/FileDialogFolders.h"
#include "app/library/LibraryTransfer.h"
#include "app/library/TransferDialogs.h"
#include "app/platform/filemanager/FileManagerReveal.h"
#include "app/recording/RecordingController.h"
#include "app/shell/ActivationPolicy.h"
#include "app/support/ReadingOrder.h"
#include "app/support/ScreenFit.h"
#include "app/support/UserDefaults.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QTimer>

#include <utility>

namespace minutari::app {

namespace {

const QString frameKey = QStringLiteral("MinutariLibrary");

// The window itself: it tells its controller when it closes, moves or is resized, and asks it for Tab's order
// each time Tab moves the focus, so that controls made since (a list shown for a bookmark filter, a Retry, a
// panel's rows) take their turn by their place.
class LibraryMainWindow : public QMainWindow {
 public:
  std::function<void()> closed;
  std::function<void()> moved;
  std::function<void()> orderTab;

 protected:
  bool focusNextPrevChild(bool next) override {
    if (orderTab) orderTab();
    return QMainWindow::focusNextPrevChild(next);
  }
  void closeEvent(QCloseEvent* event) override {
    QMainWindow::closeEvent(event);
    if (event->isAccepted() && closed) closed();
  }
  void moveEvent(QMoveEvent* event) override {
    QMainWindow::moveEvent(event);
    if (moved) moved();
  }
  void resizeEvent(QResizeEvent* event) override {
    QMainWindow::resizeEvent(event);
    if (moved) moved();
  }
};

std::optional<QString> chooseExportFileOnDesktop(QWidget* parent, FileDialogFolders folders,
                                                 const QString& proposedName, bool mp4) {
  const QString filter = mp4 ? QStringLiteral("MPEG-4 movie (*.mp4)") : QStringLiteral("MP3 audio (*.mp3)");
  const QString path = QFileDialog::getSaveFileName(
      parent, QStringLiteral("Export"), folders.proposed(FileDialogFolders::Kind::exportFile, proposedName), filter);
  if (path.isEmpty()) return std::nullopt;
  folders.remember(FileDialogFolders::Kind::exportFile, path);
  return path;
}

}  // namespace

LibraryWindowController::LibraryWindowController(BrowserServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  auto window = std::make_unique<LibraryMainWindow>();
  window->setWindowTitle(QStringLiteral("Library"));
  window->setMinimumSize(minimumWidth, minimumHeight);
  window->resize(defaultWidth, defaultHeight);
  window->closed = [this] { windowClosed(); };
  window->moved = [this] { saveFrame(); };
  // The toolbar above the content.
  window->orderTab = [this] {
    if (toolbar_ && container_) chainTabOrder(controlsInReadingOrder(*toolbar_) + container_->tabStops());
  };
  window_ = std::move(window);

  if (!services_.defaults) services_.defaults = &UserDefaults::standard();
  if (!services_.dialogs) {
    ownDialogs_ = std::make_unique<SystemTransferDialogs>(window_.get(), services_.defaults);
    services_.dialogs = ownDialogs_.get();
  }
  if (!services_.chooseExportFile) {
    services_.chooseExportFile = [window = window_.get(), defaults = services_.defaults](const QString& name,
                                                                                         bool mp4) {
      return chooseExportFileOnDesktop(window, FileDialogFolders(defaults), name, mp4);
    };
  }
  if (!services_.reveal) services_.reveal = [](const QString& path, RevealAnswer answer) { revealInFileManager(path, std::move(answer)); };
  model_.list().setWindowActive(false);
}

LibraryWindowController::~LibraryWindowController() {
  // The window's content refers to the model and the transfer: it goes first.
  window_.reset();
}

void LibraryWindowController::attach(RecordingController& recording) {
  recording_ = &recording;
  wireRecordingReactions(recording);
  transfer_ = std::make_unique<LibraryTransfer>(model_, recording, *services_.dialogs, services_.reveal);
  container_ = new LibraryContainer(model_, removal_, recording, *transfer_, services_);
  window_->setCentralWidget(container_);
  toolbar_ = new LibraryToolbar(
      model_,
      {[this] { container_->toggleSidebar(); },
       [this] {
         if (recording_) transfer_->importRecording();
       },
       [this] {
         if (recording_) transfer_->importBundle();
       },
       [this] {
         if (!recording_) return;
         const QSet<QString>& ids = model_.list().selectedMeetingIDs();
         transfer_->exportBundle(QStringList(ids.cbegin(), ids.cend()));
       },
       [this] { refreshAll(); },
       [this] { container_->middle()->enterShownList(); }},
      window_.get());
  window_->addToolBar(Qt::TopToolBarArea, toolbar_);
}

// Each reaction sees every value once, in a later turn of the event loop than its change; a value
// repeated without another between them is seen once.
void LibraryWindowController::wireRecordingReactions(RecordingController& recording) {
  connect(&recording, &RecordingController::phaseChanged, this,
          [this] {
            if (recording_) onPhase(recording_->phase());
          },
          Qt::QueuedConnection);
  connect(&recording.processing(), &ProcessingMonitor::transcribeStageChanged, this,
          [this] {
            if (recording_) onTranscribeStage(recording_->processing().transcribeStage());
          },
          Qt::QueuedConnection);
  // A window video may be stored, with what ended it early, after its recording was saved.
  connect(&recording.windowCapture(), &MeetingWindowCapture::videoSaved, this, [this] { model_.refreshMeetings(); });
  // A summary gives its meeting a title and renames the meeting's files after it, with no change of stage
  // when the transcription before it had ended as well.
  connect(&recording.processing(), &ProcessingMonitor::jobEnded, this, &LibraryWindowController::relistSoon,
          Qt::QueuedConnection);
  // The sidebar's badges count only a library that can be used.
  connect(&recording, &RecordingController::libraryProblemChanged, this, [this] {
    if (container_) container_->sidebar()->rows()->refresh();
  });
  // Each recovered recording joins the list as it is saved.
  connect(&recording.processing(), &ProcessingMonitor::recoveryStatusChanged, this, [this] { model_.refreshMeetings(); },
          Qt::QueuedConnection);
  QTimer::singleShot(0, this, [this] {
    if (!recording_) return;
    onPhase(recording_->phase());
    onTranscribeStage(recording_->processing().transcribeStage());
  });
}

void LibraryWindowController::onPhase(Phase phase) {
  if (lastPhase_ == phase) return;
  lastPhase_ = phase;
  if (phase == Phase::done || phase == Phase::failed) model_.refreshMeetings();
}

void LibraryWindowController::onTranscribeStage(TranscribeStage stage) {
  if (lastStage_ == stage) return;
  lastStage_ = stage;
  if (stage != TranscribeStage::done && stage != TranscribeStage::failed) return;
  if (const std::optional<QString> selected = model_.list().selectedMeetingID()) {
    model_.selected().refreshSegments(*selected);
    model_.selected().refreshSummary(*selected);
    model_.selected().refreshSpeakerSuggestions(*selected);
    model_.selected().refreshCategorySuggestions(*selected);
  }
  // Reloads the selected meeting's action points with the list.
  relistSoon();
}

void LibraryWindowController::relistSoon() {
  if (std::exchange(relistQueued_, true)) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        relistQueued_ = false;
        model_.refreshMeetings();
      },
      Qt::QueuedConnection);
}

void LibraryWindowController::showLibrary() {
  ActivationPolicy::instance().set(ActivationPolicy::Kind::regular);
  if (container_) container_->setStripVisible(true);
  const bool firstShow = !didRestoreFrame_;
  restoreFrameIfNeeded();
  refreshAll();
  model_.list().setWindowActive(true);
  window_->show();
  if (firstShow && container_) container_->fitPanesTo(window_->width());
  window_->raise();
  window_->activateWindow();
}

void LibraryWindowController::showMeeting(const QString& meetingID) {
  showLibrary();
  model_.selectMeeting(meetingID);
}

void LibraryWindowController::refreshAll() {
  model_.catalog().refreshAllFolders();
  model_.catalog().refreshAllTags();
  model_.catalog().refreshBookmarkFolders();
  model_.refreshMeetings();
}

void LibraryWindowController::restoreFrameIfNeeded() {
  if (didRestoreFrame_) return;
  const QVariant saved = services_.defaults->value(frameKey);
  const QRect frame = saved.typeId() == QMetaType::QRect ? saved.toRect() : QRect();
  // A screen smaller than the usual minimum still takes the whole window.
  const QRect available = availableGeometryAround(frame.isValid() ? frame : window_->geometry());
  if (available.isValid()) {
    window_->setMinimumSize(QSize(minimumWidth, minimumHeight).boundedTo(available.size()));
  }
  if (frame.isValid() && frame.width() >= minimumWidth && frame.height() >= minimumHeight) {
    window_->setGeometry(fittedFrame(frame, available));
  } else {
    window_->setGeometry(centredFrame(QSize(defaultWidth, defaultHeight), available));
  }
  // From here on every move and resize is saved.
  didRestoreFrame_ = true;
}

void LibraryWindowController::saveFrame() {
  if (didRestoreFrame_ && window_->isVisible()) services_.defaults->setValue(frameKey, window_->geometry());
}

void LibraryWindowController::windowClosed() {
  if (container_) container_->setStripVisible(false);
  model_.list().setWindowActive(false);
  QTimer::singleShot(0, this, [this] { ActivationPolicy::instance().settleAfterClosing(window_.get()); });
}

}  // namespace minutari::app
