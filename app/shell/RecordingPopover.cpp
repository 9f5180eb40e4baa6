#include "app/shell/RecordingPopover.h"

#include "app/platform/symbols/Symbols.h"
#include "app/platform/updater/UpdaterController.h"
#include "app/shell/LevelMeter.h"
#include "app/shell/ModelTexts.h"
#include "app/shell/PopoverFooters.h"
#include "app/shell/PopoverWidgets.h"
#include "app/shell/ShellColours.h"
#include "app/support/PlainToolTip.h"
#include "app/support/WindowRole.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <tuple>

namespace minutari::app {

using PopoverStyle::Text;

namespace {

QHBoxLayout* row(QWidget* owner, int spacing) {
  auto* layout = new QHBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

QWidget* captionRow(const QString& title, QLabel** value, QWidget* parent) {
  auto* widget = new QWidget(parent);
  auto* layout = row(widget, 6);
  auto* name = PopoverStyle::label(Text::secondCaption, true, widget);
  name->setText(title);
  layout->addWidget(name);
  layout->addStretch();
  *value = PopoverStyle::label(Text::secondCaption, true, widget);
  layout->addWidget(*value);
  return widget;
}

QPushButton* symbolButton(const QString& title, const QString& symbol, QWidget* parent) {
  auto* button = new QPushButton(title, parent);
  button->setIcon(symbols::icon(symbol, ShellColours::secondary()));
  return button;
}

QString fileName(const std::optional<FilePath>& path) { return path ? path->shownFileName() : QString(); }

// A note on what a control could not do, its text selectable by mouse and keyboard (a folder's path can be
// copied); hidden until there is something to tell.
QLabel* note(QWidget* parent) {
  QLabel* created = PopoverStyle::wrappedLabel(Text::secondCaption, true, parent);
  created->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  created->hide();
  return created;
}

bool takesTabFocus(const QWidget& widget, const QWidget& window) {
  return (widget.focusPolicy() & Qt::TabFocus) && widget.isEnabled() && widget.isVisibleTo(&window);
}

}  // namespace

RecordingPopover::RecordingPopover(QWidget* parent) : QFrame(parent) {
  // A popup window has no title bar to show it, but a screen reader announces the window by it.
  setWindowTitle(QStringLiteral("Minutari"));
  readAsWindow(*this);
  setFrameShape(QFrame::StyledPanel);
  setFixedWidth(contentWidth);
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(14, 14, 14, 14);
  layout_->setSpacing(12);
  buildBanners();
  buildHeader();
  buildCaptureSection();
  buildSavedBlock();
  errorLine_ = PopoverStyle::errorLabel(this);
  layout_->addWidget(errorLine_);
  buildActionRows();
  // Style sheets take effect when a widget is polished; before its first showing the popover would otherwise
  // be measured with the plain fonts and open with clipped lines and buttons out of place.
  ensurePolished();
  apply(state_);
}

void RecordingPopover::buildBanners() {
  permissionBanner_ = new BannerWidget(this);
  connect(permissionBanner_->addButton(QStringLiteral("Open System Settings")), &QPushButton::clicked, this,
          &RecordingPopover::openNotificationSettingsRequested);
  requestNotifications_ = permissionBanner_->addButton(QStringLiteral("Request"));
  connect(requestNotifications_, &QPushButton::clicked, this, &RecordingPopover::requestNotificationsRequested);
  layout_->addWidget(permissionBanner_);
  modelBanner_ = new BannerWidget(this);
  layout_->addWidget(modelBanner_);
  diskBanner_ = new BannerWidget(this);
  layout_->addWidget(diskBanner_);
  libraryBanner_ = new BannerWidget(this);
  layout_->addWidget(libraryBanner_);
}

void RecordingPopover::buildHeader() {
  auto* header = new QWidget(this);
  auto* layout = row(header, 10);
  phaseDot_ = new Dot(12, header);
  layout->addWidget(phaseDot_);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  phaseLabel_ = PopoverStyle::label(Text::headline, false, header);
  subtitle_ = new ElidedLabel(Qt::ElideMiddle, 1, header);
  PopoverStyle::apply(subtitle_, Text::secondCaption, true);
  texts->addWidget(phaseLabel_);
  texts->addWidget(subtitle_);
  layout->addLayout(texts, 1);
  mainButton_ = new QPushButton(header);
  mainButton_->setMinimumWidth(64);
  connect(mainButton_, &QPushButton::clicked, this, &RecordingPopover::mainButtonPressed);
  layout->addWidget(mainButton_);
  layout_->addWidget(header);
}

void RecordingPopover::buildCaptureSection() {
  captureSection_ = new QWidget(this);
  auto* section = new QVBoxLayout(captureSection_);
  section->setContentsMargins(0, 0, 0, 0);
  section->setSpacing(12);

  micMeter_ = new LevelMeter(captureSection_);
  section->addWidget(micMeter_);
  section->addWidget(captionRow(QStringLiteral("Mic"), &micValue_, captureSection_));
  micWarning_ = new WarningBox(captureSection_);
  section->addWidget(micWarning_);
  micPickerRow_ = new QWidget(captureSection_);
  auto* micRow = row(micPickerRow_, 6);
  auto* micLabel = PopoverStyle::label(Text::secondCaption, true, micPickerRow_);
  micLabel->setText(QStringLiteral("Mic device"));
  micRow->addWidget(micLabel);
  micPicker_ = new QComboBox(micPickerRow_);
  micLabel->setBuddy(micPicker_);
  micRow->addWidget(micPicker_, 1);
  connect(micPicker_, &QComboBox::activated, this, [this](int index) {
    if (!filling_) Q_EMIT micDeviceChosen(micPicker_->itemData(index).toString());
  });
  section->addWidget(micPickerRow_);

  sysMeter_ = new LevelMeter(captureSection_);
  section->addWidget(sysMeter_);
  section->addWidget(captionRow(QStringLiteral("System"), &sysValue_, captureSection_));
  sysWarning_ = new WarningBox(captureSection_);
  section->addWidget(sysWarning_);

  outputBlock_ = new QWidget(captureSection_);
  auto* output = new QVBoxLayout(outputBlock_);
  output->setContentsMargins(0, 0, 0, 0);
  output->setSpacing(4);
  auto* pickerRow = new QHBoxLayout;
  pickerRow->setSpacing(6);
  auto* outputLabel = PopoverStyle::label(Text::secondCaption, true, outputBlock_);
  outputLabel->setText(QStringLiteral("Capture"));
  pickerRow->addWidget(outputLabel);
  outputPicker_ = new QComboBox(outputBlock_);
  outputLabel->setBuddy(outputPicker_);
  pickerRow->addWidget(outputPicker_, 1);
  connect(outputPicker_, &QComboBox::activated, this, [this](int index) {
    if (!filling_) Q_EMIT outputDeviceChosen(outputPicker_->itemData(index).toUInt());
  });
  output->addLayout(pickerRow);
  virtualNote_ = PopoverStyle::wrappedLabel(Text::secondCaption, true, outputBlock_);
  output->addWidget(virtualNote_);
  meetingAppLine_ = PopoverStyle::label(Text::secondCaption, true, outputBlock_);
  output->addWidget(meetingAppLine_);
  section->addWidget(outputBlock_);

  buildWindowRow(captureSection_);
  layout_->addWidget(captureSection_);
}

void RecordingPopover::buildWindowRow(QWidget* section) {
  auto* windowRow = new QWidget(section);
  auto* layout = row(windowRow, 6);
  auto* label = PopoverStyle::label(Text::secondCaption, true, windowRow);
  label->setText(QStringLiteral("Screen"));
  layout->addWidget(label);
  windowActive_ = new QWidget(windowRow);
  auto* active = row(windowActive_, 6);
  auto* dot = new Dot(7, windowActive_);
  dot->setColour(ShellColours::red());
  active->addWidget(dot);
  windowTitle_ = new ElidedLabel(Qt::ElideMiddle, 1, windowActive_);
  PopoverStyle::apply(windowTitle_, Text::secondCaption, true);
  active->addWidget(windowTitle_, 1);
  layout->addWidget(windowActive_, 1);
  layout->addStretch();
  captureWindow_ = new QPushButton(QStringLiteral("Capture window…"), windowRow);
  captureWindow_->setMinimumWidth(captureWindow_->sizeHint().width() + 12);
  connect(captureWindow_, &QPushButton::clicked, this, &RecordingPopover::captureWindowRequested);
  layout->addWidget(captureWindow_);
  section->layout()->addWidget(windowRow);
  captureWindowNote_ = note(section);
  section->layout()->addWidget(captureWindowNote_);
}

void RecordingPopover::buildSavedBlock() {
  savedBlock_ = new QWidget(this);
  auto* saved = new QVBoxLayout(savedBlock_);
  saved->setContentsMargins(0, 0, 0, 0);
  saved->setSpacing(4);
  saved->addWidget(PopoverStyle::divider(savedBlock_));
  auto* heading = PopoverStyle::label(Text::captionBold, true, savedBlock_);
  heading->setText(QStringLiteral("Saved"));
  saved->addWidget(heading);
  savedMic_ = new ElidedLabel(Qt::ElideMiddle, 1, savedBlock_);
  savedSys_ = new ElidedLabel(Qt::ElideMiddle, 1, savedBlock_);
  for (ElidedLabel* name : {savedMic_, savedSys_}) {
    PopoverStyle::apply(name, Text::caption);
    saved->addWidget(name);
  }
  layout_->addWidget(savedBlock_);
}

void RecordingPopover::buildActionRows() {
  layout_->addWidget(PopoverStyle::divider(this));
  auto* actions = new QWidget(this);
  auto* actionRow = row(actions, 8);
  auto* openLibrary = symbolButton(QStringLiteral("Open Library"), QStringLiteral("books.vertical"), actions);
  showFiles_ = symbolButton(QStringLiteral("Show Files"), QStringLiteral("folder"), actions);
  for (QPushButton* button : {openLibrary, showFiles_}) {
    button->setMinimumHeight(30);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    actionRow->addWidget(button, 1);
  }
  connect(openLibrary, &QPushButton::clicked, this, &RecordingPopover::openLibraryRequested);
  connect(showFiles_, &QPushButton::clicked, this, &RecordingPopover::showFilesRequested);
  layout_->addWidget(actions);
  showFilesNote_ = note(this);
  layout_->addWidget(showFilesNote_);
  layout_->addWidget(PopoverStyle::divider(this));

  processingFooter_ = new ProcessingFooter(this);
  layout_->addWidget(processingFooter_);
  modelFooter_ = new ModelFooter(this);
  connect(modelFooter_, &ModelFooter::retryRequested, this, &RecordingPopover::retryModelRequested);
  layout_->addWidget(modelFooter_);
  layout_->addWidget(PopoverStyle::divider(this));
  storageBlock_ = new StorageBlock(this);
  layout_->addWidget(storageBlock_);

  auto* bottom = new QWidget(this);
  auto* bottomRow = row(bottom, 8);
  bottomRow->addStretch();
  auto* update = new QPushButton(bottom);
  update->setIcon(symbols::icon(QStringLiteral("arrow.triangle.2.circlepath"), ShellColours::secondary()));
  update->setToolTip(QStringLiteral("Check for Updates…"));
  update->setAccessibleName(update->toolTip());
  auto* settings = symbolButton(QStringLiteral("Settings"), QStringLiteral("gearshape"), bottom);
  auto* quit = new QPushButton(QStringLiteral("Quit"), bottom);
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  update->setVisible(UpdaterController::hasFeed());
  // The answer opens a window of its own, which an open popup would keep from the user's first click.
  connect(update, &QPushButton::clicked, this, [this] {
    hide();
    Q_EMIT checkForUpdatesRequested();
  });
  connect(settings, &QPushButton::clicked, this, &RecordingPopover::settingsRequested);
  connect(quit, &QPushButton::clicked, this, &RecordingPopover::quitRequested);
  for (QPushButton* button : {update, settings, quit}) bottomRow->addWidget(button);
  layout_->addWidget(bottom);
}

void RecordingPopover::apply(const PopoverState& state) {
  state_ = state;
  const ControllerState& controller = state.controller;

  const auto permission = PopoverTexts::permissionBanner(state.permission);
  permissionBanner_->setVisible(permission.has_value());
  if (permission) permissionBanner_->apply(*permission);
  requestNotifications_->setVisible(state.permission != NotificationPermission::denied);
  const auto download = ModelTexts::modelDownloadBanner(controller, state.settings);
  modelBanner_->setVisible(download.has_value());
  if (download) modelBanner_->apply(*download);
  diskBanner_->setVisible(controller.diskWarning.has_value());
  if (controller.diskWarning)
    diskBanner_->apply({QStringLiteral("internaldrive"), ShellColours::red(), *controller.diskWarning, std::nullopt});

  phaseDot_->setColour(PopoverTexts::headlineColour(controller));
  phaseLabel_->setText(PopoverTexts::headline(controller));
  subtitle_->setFullText(PopoverTexts::subtitle(controller));
  mainButton_->setText(PopoverTexts::mainButtonLabel(controller.phase));
  // Nothing can be recorded into a library that cannot be written; a recording under way can still stop.
  const bool blocked = controller.libraryProblem && (controller.phase == Phase::idle || controller.phase == Phase::done ||
                                                     controller.phase == Phase::failed);
  applyMainButtonEnabled(PopoverTexts::mainButtonEnabled(controller.phase) && !blocked);
  setPlainToolTip(*mainButton_, blocked ? *controller.libraryProblem : QString());
  libraryBanner_->setVisible(controller.libraryProblem.has_value());
  if (controller.libraryProblem)
    libraryBanner_->apply({QStringLiteral("exclamationmark.triangle.fill"), ShellColours::red(),
                           QStringLiteral("Library unavailable"), *controller.libraryProblem});

  applyCapture(controller);

  savedBlock_->setVisible(PopoverTexts::showsSavedFiles(controller));
  savedMic_->setFullText(fileName(controller.lastSavedMic));
  savedSys_->setFullText(fileName(controller.lastSavedSys));
  errorLine_->setVisible(controller.lastError.has_value());
  errorLine_->setText(controller.lastError.value_or(QString()));

  processingFooter_->apply(controller);
  modelFooter_->apply(controller, state.settings);
  storageBlock_->apply(state.disk);
  fitHeight();
}

void RecordingPopover::tellCaptureWindow(const QString& why) { tell(captureWindowNote_, why); }

void RecordingPopover::tellShowFiles(const QString& why) { tell(showFilesNote_, why); }

void RecordingPopover::clearShowFilesNote() {
  showFilesNote_->hide();
  fitHeight();
}

void RecordingPopover::tell(QLabel* note, const QString& why) {
  note->setText(why);
  note->show();
  fitHeight();
}

// Disabled while it has the focus, the button hands it on to the next control; enabled again, it takes it back.
void RecordingPopover::applyMainButtonEnabled(bool enabled) {
  const bool focused = focusWidget() == mainButton_;
  mainButton_->setEnabled(enabled);
  if (!enabled && focused) standIn_ = focusWidget();
  if (!enabled) return;
  if (standIn_ && focusWidget() == standIn_) mainButton_->setFocus(Qt::OtherFocusReason);
  standIn_ = nullptr;
}

void RecordingPopover::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  // Passed over while it waits out a save, the button is the first control all the same.
  bool passedMainButton = false;
  for (QWidget* widget = nextInFocusChain(); widget != this; widget = widget->nextInFocusChain()) {
    passedMainButton = passedMainButton || widget == mainButton_;
    if (takesTabFocus(*widget, *this)) {
      widget->setFocus(Qt::TabFocusReason);
      standIn_ = passedMainButton && widget != mainButton_ ? widget : nullptr;
      return;
    }
  }
}

void RecordingPopover::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  for (QLabel* told : {captureWindowNote_, showFilesNote_}) told->hide();
}

void RecordingPopover::fitHeight() {
  // The height follows the sections shown. A section lays itself out only once shown; until then its wrapped
  // lines are not counted, so every layout is settled, the innermost first, before the popover is measured.
  const QList<QLayout*> layouts = findChildren<QLayout*>();
  for (auto inner = layouts.crbegin(); inner != layouts.crend(); ++inner) (*inner)->activate();
  layout_->activate();
  // Wrapped lines make the height depend on the fixed width: a plain size hint would count them as one line.
  const int wrapped = heightForWidth(width());
  resize(width(), wrapped > 0 ? wrapped : sizeHint().height());
}

void RecordingPopover::applyCapture(const ControllerState& state) {
  captureSection_->setVisible(PopoverTexts::showsCaptureSection(state.phase));
  micMeter_->setLevel(state.micLevel, state.phase == Phase::recording);
  sysMeter_->setLevel(state.sysLevel, state.phase == Phase::recording || state.phase == Phase::preparing);
  micValue_->setText(QString::asprintf("%.2f", static_cast<double>(state.micLevel)));
  sysValue_->setText(QString::asprintf("%.2f", static_cast<double>(state.sysLevel)));
  micWarning_->setWarning(state.micCaptureWarning);
  sysWarning_->setWarning(state.sysCaptureWarning);
  applyPickers(state);
  const auto virtualNote = PopoverTexts::virtualDeviceNote(state);
  virtualNote_->setVisible(virtualNote.has_value());
  virtualNote_->setText(virtualNote.value_or(QString()));
  meetingAppLine_->setVisible(!state.meetingAppDeviceName.isEmpty());
  meetingAppLine_->setText(QStringLiteral("Meeting app → ") + state.meetingAppDeviceName);
  windowActive_->setVisible(state.windowCaptureActive);
  windowTitle_->setFullText(PopoverTexts::windowCaptureText(state.windowCaptureTitle));
  const bool capturing = state.phase == Phase::preparing || state.phase == Phase::recording;
  captureWindow_->setVisible(!state.windowCaptureActive && capturing);
}

void RecordingPopover::applyPickers(const ControllerState& state) {
  micPickerRow_->setVisible(!state.micDevices.isEmpty());
  outputBlock_->setVisible(!state.outputDevices.isEmpty());
  // Refilled only on a change, so that a picker the user has open stays as it is.
  const auto shown = std::tie(state.micDevices, state.selectedMicDevice, state.outputDevices, state.captureDeviceID);
  if (pickersFilled_ && shown == std::tie(shownMicDevices_, shownMicDevice_, shownOutputDevices_, shownCaptureDevice_))
    return;
  pickersFilled_ = true;
  shownMicDevices_ = state.micDevices;
  shownMicDevice_ = state.selectedMicDevice;
  shownOutputDevices_ = state.outputDevices;
  shownCaptureDevice_ = state.captureDeviceID;
  filling_ = true;
  micPicker_->clear();
  micPicker_->addItem(QStringLiteral("Default"), QString());
  for (const QString& name : state.micDevices) micPicker_->addItem(name, name);
  micPicker_->setCurrentIndex(std::max(0, micPicker_->findData(state.selectedMicDevice)));

  outputPicker_->clear();
  for (const AudioOutputDevice& device : state.outputDevices)
    outputPicker_->addItem(PopoverTexts::outputDeviceTitle(device), device.id);
  outputPicker_->setCurrentIndex(outputPicker_->findData(state.captureDeviceID));
  filling_ = false;
}

}  // namespace minutari::app
