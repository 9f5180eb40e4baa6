#pragma once

#include "app/browser/BrowserServices.h"
#include "app/library/LibraryModel.h"
#include "app/library/PendingRemoval.h"
#include "app/recording/RecordingStates.h"
#include "app/shell/ShellWindows.h"

#include <QMainWindow>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace minutari::app {

class LibraryContainer;
class LibraryToolbar;
class LibraryTransfer;
class RecordingController;
class TransferDialogs;

// The "Library" window, made once and hidden until shown; closing only hides it. It owns the
// application's one library model, reloads it when a recording or a processing run ends, keeps the
// toolbar's search field and the model's query in step, and restores the saved frame at its first show.
class LibraryWindowController : public QObject, public LibraryWindows {
 public:
  static constexpr int defaultWidth = 1400;
  static constexpr int defaultHeight = 900;
  static constexpr int minimumWidth = 900;
  static constexpr int minimumHeight = 600;

  explicit LibraryWindowController(BrowserServices services = {}, QObject* parent = nullptr);
  ~LibraryWindowController() override;

  void attach(RecordingController& recording) override;
  void showLibrary() override;
  void showMeeting(const QString& meetingID) override;

  LibraryModel& model() { return model_; }
  PendingRemoval& removal() { return removal_; }
  QMainWindow* window() const { return window_.get(); }
  LibraryContainer* container() const { return container_; }
  LibraryToolbar* toolbar() const { return toolbar_; }
  // Made by `attach`.
  LibraryTransfer* transfer() const { return transfer_.get(); }

 private:
  void wireRecordingReactions(RecordingController& recording);
  void onPhase(Phase phase);
  void onTranscribeStage(TranscribeStage stage);
  // Once for every reason to list the meetings again that comes in one turn of the event loop: a job's end
  // and the stage it leaves come together.
  void relistSoon();
  void restoreFrameIfNeeded();
  void saveFrame();
  void windowClosed();
  void refreshAll();

  BrowserServices services_;
  std::unique_ptr<TransferDialogs> ownDialogs_;
  LibraryModel model_;
  // After the model, so that a removal still pending at the end is carried out while the model exists.
  PendingRemoval removal_{model_};
  std::unique_ptr<QMainWindow> window_;
  QPointer<RecordingController> recording_;
  std::unique_ptr<LibraryTransfer> transfer_;
  LibraryContainer* container_ = nullptr;
  LibraryToolbar* toolbar_ = nullptr;
  std::optional<Phase> lastPhase_;
  std::optional<TranscribeStage> lastStage_;
  bool relistQueued_ = false;
  bool didRestoreFrame_ = false;
};

}  // namespace minutari::app
