#pragma once

#include "app/shell/PopoverState.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

class QVBoxLayout;

namespace minutari::app {

class BannerWidget;
class Dot;
class ElidedLabel;
class LevelMeter;
class ModelFooter;
class ProcessingFooter;
class StorageBlock;
class WarningBox;

// The tray item's popover: the state of the one recording with its controls, the levels and devices
// while it runs, the speech model, the processing that follows a recording and the library's disk use.
// It draws whatever state it is given and reports what the user asks for; the shell connects both.
class RecordingPopover : public QFrame {
  Q_OBJECT

 public:
  static constexpr int contentWidth = 320;

  explicit RecordingPopover(QWidget* parent = nullptr);

  void apply(const PopoverState& state);
  const PopoverState& state() const { return state_; }
  // Tells, below the control the user acted on, what it is doing or why it did nothing; the note goes when the
  // popover closes.
  void tellCaptureWindow(const QString& why);
  void tellShowFiles(const QString& why);
  void clearShowFilesNote();

  // The parts a test or a screenshot looks at.
  BannerWidget* permissionBanner() const { return permissionBanner_; }
  BannerWidget* modelBanner() const { return modelBanner_; }
  BannerWidget* diskBanner() const { return diskBanner_; }
  BannerWidget* libraryBanner() const { return libraryBanner_; }
  QPushButton* requestButton() const { return requestNotifications_; }
  Dot* phaseDot() const { return phaseDot_; }
  QLabel* phaseLabel() const { return phaseLabel_; }
  ElidedLabel* subtitle() const { return subtitle_; }
  QPushButton* mainButton() const { return mainButton_; }
  QWidget* captureSection() const { return captureSection_; }
  LevelMeter* micMeter() const { return micMeter_; }
  LevelMeter* sysMeter() const { return sysMeter_; }
  QLabel* micValue() const { return micValue_; }
  WarningBox* micWarning() const { return micWarning_; }
  WarningBox* sysWarning() const { return sysWarning_; }
  QWidget* micPickerRow() const { return micPickerRow_; }
  QComboBox* micPicker() const { return micPicker_; }
  QWidget* outputBlock() const { return outputBlock_; }
  QComboBox* outputPicker() const { return outputPicker_; }
  QLabel* meetingAppLine() const { return meetingAppLine_; }
  QLabel* virtualNote() const { return virtualNote_; }
  QPushButton* captureWindowButton() const { return captureWindow_; }
  QLabel* captureWindowNote() const { return captureWindowNote_; }
  QPushButton* showFilesButton() const { return showFiles_; }
  QLabel* showFilesNote() const { return showFilesNote_; }
  ElidedLabel* windowTitle() const { return windowTitle_; }
  QWidget* savedBlock() const { return savedBlock_; }
  QLabel* errorLine() const { return errorLine_; }
  ProcessingFooter* processingFooter() const { return processingFooter_; }
  ModelFooter* modelFooter() const { return modelFooter_; }
  StorageBlock* storageBlock() const { return storageBlock_; }

 Q_SIGNALS:
  void mainButtonPressed();
  // The empty name stands for the system's default input.
  void micDeviceChosen(const QString& name);
  void outputDeviceChosen(uint32_t id);
  void captureWindowRequested();
  void openLibraryRequested();
  void showFilesRequested();
  void checkForUpdatesRequested();
  void settingsRequested();
  void quitRequested();
  void retryModelRequested();
  void openNotificationSettingsRequested();
  void requestNotificationsRequested();

 protected:
  // Opens on its first control, whichever was used last.
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void buildBanners();
  void buildHeader();
  void buildCaptureSection();
  void buildWindowRow(QWidget* section);
  void buildSavedBlock();
  void buildActionRows();
  void applyCapture(const ControllerState& state);
  void applyPickers(const ControllerState& state);
  void applyMainButtonEnabled(bool enabled);
  void tell(QLabel* note, const QString& why);
  // Fits the height to the sections shown.
  void fitHeight();

  PopoverState state_;
  // Set while the pickers are refilled, so that filling them does not count as a choice.
  bool filling_ = false;
  bool pickersFilled_ = false;
  // The control that holds the focus only while Record or Stop waits out a save: the focus goes back to the
  // button once it can be pressed again, unless the user has moved it on.
  QPointer<QWidget> standIn_;
  QStringList shownMicDevices_;
  QString shownMicDevice_;
  QList<AudioOutputDevice> shownOutputDevices_;
  uint32_t shownCaptureDevice_ = 0;
  QVBoxLayout* layout_;
  BannerWidget* permissionBanner_;
  BannerWidget* modelBanner_;
  BannerWidget* diskBanner_;
  BannerWidget* libraryBanner_;
  QPushButton* requestNotifications_;
  Dot* phaseDot_;
  QLabel* phaseLabel_;
  ElidedLabel* subtitle_;
  QPushButton* mainButton_;
  QWidget* captureSection_;
  LevelMeter* micMeter_;
  QLabel* micValue_;
  WarningBox* micWarning_;
  QWidget* micPickerRow_;
  QComboBox* micPicker_;
  LevelMeter* sysMeter_;
  QLabel* sysValue_;
  WarningBox* sysWarning_;
  QWidget* outputBlock_;
  QComboBox* outputPicker_;
  QLabel* virtualNote_;
  QLabel* meetingAppLine_;
  QWidget* windowActive_;
  ElidedLabel* windowTitle_;
  QPushButton* captureWindow_;
  QLabel* captureWindowNote_;
  QPushButton* showFiles_;
  QLabel* showFilesNote_;
  QWidget* savedBlock_;
  ElidedLabel* savedMic_;
  ElidedLabel* savedSys_;
  QLabel* errorLine_;
  ProcessingFooter* processingFooter_;
  ModelFooter* modelFooter_;
  StorageBlock* storageBlock_;
};

}  // namespace minutari::app
