#include "app/settings/GeneralTab.h"

#include "app/library/LibraryTypes.h"
#include "app/settings/ModelRowTexts.h"
#include "app/settings/SemanticStatus.h"
#include "app/settings/SettingsModel.h"
#include "app/settings/SettingsWidgets.h"
#include "app/support/ReadingOrder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace minutari::app {

namespace {

// A switch with its explanation below it.
QCheckBox* addSwitch(QVBoxLayout* section, const QString& title, const QString& explanation, QWidget* parent) {
  auto* toggle = new QCheckBox(title, parent);
  section->addWidget(toggle);
  auto* caption = captionLabel(explanation, parent);
  caption->setContentsMargins(24, 0, 0, 0);
  section->addWidget(caption);
  return toggle;
}

// The bounds offered for the playback copies, in gigabytes.
constexpr std::array cacheLimitChoices{1, 2, 5, 10, 20};
constexpr int64_t bytesPerGigabyte = 1'000'000'000;

}  // namespace

GeneralTab::GeneralTab(SettingsModel& model, bool demoLibrary, QWidget* parent)
    : QWidget(parent), model_(model), semanticProgress_(new QProgressBar(this)), semanticMark_(new QLabel(this)),
      semanticText_(captionLabel({}, this, Tone::secondary, false)),
      semanticRetry_(new QPushButton(QStringLiteral("Retry"), this)),
      cacheLimit_(new QComboBox(this)) {
  auto* tab = new QVBoxLayout(this);

  auto* recording = addSection(tab, QStringLiteral("Recording"));
  recordWindow_ = addSwitch(recording, QStringLiteral("Record meeting window"),
                            QStringLiteral("Captures the meeting app's window as an HEVC video (10 fps, ~120 MB/hour) "
                                           "next to the audio. Needs screen capture through X11 (XWayland on Wayland)."),
                            this);
  permissionWarning_ = symbolLine(
      QStringLiteral("\u26a0"), Tone::orange,
      captionLabel(QStringLiteral("Screen capture unavailable: no X11 display could be opened. Run Minutari in an "
                                  "X11 or XWayland session, then relaunch the app."),
                   this, Tone::secondary, false),
      this);
  recording->addWidget(permissionWarning_);

  auto* search = addSection(tab, QStringLiteral("Search"));
  semantic_ = addSwitch(search, QStringLiteral("Semantic search (by meaning)"),
                        QStringLiteral("Finds transcript lines by meaning, not just exact words. Downloads a small "
                                       "multilingual model (~%1 MB) and indexes your library in the background.")
                            .arg(semanticModelMegabytes),
                        this);
  semanticRow_ = new QWidget(this);
  auto* semanticLine = new QHBoxLayout(semanticRow_);
  semanticLine->setContentsMargins(0, 0, 0, 0);
  semanticLine->setSpacing(8);
  semanticProgress_->setTextVisible(false);
  semanticProgress_->setRange(0, 100);
  semanticProgress_->setMaximumWidth(160);
  semanticLine->addWidget(semanticProgress_);
  semanticLine->addWidget(semanticMark_);
  semanticLine->addWidget(semanticText_, 1);
  semanticLine->addWidget(semanticRetry_);
  search->addWidget(semanticRow_);

  auto* apps = addSection(tab, QStringLiteral("Meeting apps"));
  apps->addWidget(captionLabel(QStringLiteral("Apps to watch for calls. Detect shows the record prompt when a call "
                                              "starts; Auto skips the prompt and records immediately."),
                               this));
  if (demoLibrary) {
    demoNote_ = captionLabel(QStringLiteral("Demo library: changes here apply to the demo library only and go "
                                            "when demo mode is turned off."),
                             this, Tone::orange);
    apps->addWidget(demoNote_);
  }
  appsLayout_ = new QVBoxLayout;
  appsLayout_->setSpacing(0);
  apps->addLayout(appsLayout_);

  auto* advanced = addSection(tab, QStringLiteral("Advanced"));
  auto* setupRow = new QHBoxLayout;
  auto* setupText = new QVBoxLayout;
  setupText->setSpacing(2);
  setupText->addWidget(new QLabel(QStringLiteral("First-launch setup"), this));
  setupText->addWidget(captionLabel(QStringLiteral("Re-runs the onboarding wizard. Useful if you want to grant a "
                                                   "permission you skipped earlier."),
                                    this));
  setupRow->addLayout(setupText, 1);
  auto* setupAgain = new QPushButton(QStringLiteral("Run setup again"), this);
  setupRow->addWidget(setupAgain);
  advanced->addLayout(setupRow);
  auto* cacheRow = new QHBoxLayout;
  auto* cacheText = new QVBoxLayout;
  cacheText->setSpacing(2);
  auto* cacheLabel = new QLabel(QStringLiteral("Playback copies"), this);
  cacheLabel->setBuddy(cacheLimit_);
  cacheText->addWidget(cacheLabel);
  cacheText->addWidget(captionLabel(QStringLiteral("Playing a meeting keeps a copy of its audio ready to play. "
                                                   "Past this size the least recently played go first."),
                                    this));
  cacheRow->addLayout(cacheText, 1);
  ignoreWheelUnlessFocused(cacheLimit_);
  cacheRow->addWidget(cacheLimit_, 0, Qt::AlignTop);
  advanced->addLayout(cacheRow);
  tab->addStretch(1);

  connect(recordWindow_, &QCheckBox::clicked, this, [this](bool on) { model_.setRecordWindow(on); });
  connect(semantic_, &QCheckBox::clicked, this, [this](bool on) { model_.setSemanticSearchEnabled(on); });
  connect(semanticRetry_, &QPushButton::clicked, this, [this] { model_.setSemanticSearchEnabled(true); });
  connect(setupAgain, &QPushButton::clicked, this, &GeneralTab::runSetupAgainRequested);
  connect(cacheLimit_, &QComboBox::activated, this,
          [this](int index) { model_.setPlaybackCacheLimitBytes(cacheLimit_->itemData(index).toLongLong()); });
  connect(&model_, &SettingsModel::switchesChanged, this, &GeneralTab::showSwitches);
  connect(&model_, &SettingsModel::semanticChanged, this, &GeneralTab::showSemanticState);
  connect(&model_, &SettingsModel::meetingAppsChanged, this, &GeneralTab::showMeetingApps);
  showSwitches();
  showMeetingApps();
}

void GeneralTab::showSwitches() {
  recordWindow_->setChecked(model_.recordWindow());
  permissionWarning_->setVisible(model_.recordWindow() && !model_.screenRecordingPermission());
  semantic_->setChecked(model_.semanticSearchEnabled());
  showSemanticState();
  showCacheLimit();
}

// The offered bounds, with the stored one among them even when it is none of them (set by hand in the file).
void GeneralTab::showCacheLimit() {
  const int64_t stored = model_.playbackCacheLimitBytes();
  cacheLimit_->clear();
  for (const int gigabytes : cacheLimitChoices) {
    cacheLimit_->addItem(QStringLiteral("%1 GB").arg(gigabytes), QVariant::fromValue(gigabytes * bytesPerGigabyte));
  }
  if (cacheLimit_->findData(QVariant::fromValue(stored)) < 0) {
    cacheLimit_->addItem(formatByteCount(stored), QVariant::fromValue(stored));
  }
  cacheLimit_->setCurrentIndex(cacheLimit_->findData(QVariant::fromValue(stored)));
}

void GeneralTab::showSemanticState() {
  semanticRow_->setVisible(model_.semanticSearchEnabled());
  const SemanticStatus status =
      semanticStatus(model_.semantic(), QStringLiteral("Ready \u2014 searching by meaning is on."));
  semanticProgress_->setVisible(status.progress.has_value());
  semanticProgress_->setValue(truncatedPercent(status.progress.value_or(0.0F)));
  const bool problem = status.mark == SemanticStatus::Mark::problem;
  semanticMark_->setVisible(status.mark != SemanticStatus::Mark::none);
  semanticMark_->setText(problem ? QStringLiteral("\u26a0") : QStringLiteral("\u2714"));
  setTone(semanticMark_, problem ? Tone::orange : Tone::green);
  semanticRetry_->setVisible(!status.action.isEmpty());
  semanticRetry_->setText(status.action);
  semanticRetry_->setAccessibleName(status.actionName);
  semanticText_->setText(status.text);
}

GeneralTab::AppRow GeneralTab::makeAppRow() {
  AppRow row{new QWidget(this), new QLabel(this), captionLabel({}, this, Tone::tertiary),
             new QCheckBox(QStringLiteral("Detect"), this), new QCheckBox(QStringLiteral("Auto"), this)};
  row.name->setTextFormat(Qt::PlainText);
  QFont fixed = row.id->font();
  fixed.setFamily(QStringLiteral("monospace"));
  fixed.setStyleHint(QFont::Monospace);
  row.id->setFont(fixed);
  row.id->setWordWrap(false);
  row.autoRecord->setToolTip(QStringLiteral("Record without asking when a call starts in this app"));
  auto* names = new QVBoxLayout;
  names->setSpacing(1);
  names->addWidget(row.name);
  names->addWidget(row.id);
  auto* layout = new QHBoxLayout(row.row);
  layout->setContentsMargins(0, 1, 0, 1);
  layout->setSpacing(10);
  layout->addLayout(names, 1);
  layout->addWidget(row.detect);
  layout->addWidget(row.autoRecord);
  const auto index = appRows_.size();
  // The row stands for whatever app the model lists at its place; a failed change shows the old value again.
  connect(row.detect, &QCheckBox::clicked, this, [this, index](bool on) {
    model_.setMeetingAppEnabled(model_.meetingApps().at(index), on);
    showMeetingApps();
  });
  connect(row.autoRecord, &QCheckBox::clicked, this, [this, index](bool on) {
    model_.setMeetingAppAutoRecord(model_.meetingApps().at(index), on);
    showMeetingApps();
  });
  appsLayout_->addWidget(row.row);
  return row;
}

void GeneralTab::showMeetingApps() {
  const auto& apps = model_.meetingApps();
  while (appRows_.size() > apps.size()) delete appRows_.takeLast().row;
  while (appRows_.size() < apps.size()) appRows_.append(makeAppRow());
  for (qsizetype i = 0; i < apps.size(); ++i) {
    const AppRow& row = appRows_.at(i);
    row.name->setText(apps.at(i).name);
    // Every row's boxes read the same; a screen reader, which reads a box without its row, needs the app too.
    row.detect->setAccessibleName(QStringLiteral("Detect %1").arg(apps.at(i).name));
    row.autoRecord->setAccessibleName(QStringLiteral("Auto-record %1").arg(apps.at(i).name));
    row.id->setText(apps.at(i).bundleID);
    row.detect->setChecked(apps.at(i).enabled);
    row.autoRecord->setChecked(apps.at(i).autoRecord);
    row.autoRecord->setEnabled(apps.at(i).enabled);
  }
  // Rows made now come after every other control in Tab's order, though they stand above the Advanced section.
  tabInReadingOrder(*this);
}

}  // namespace minutari::app
