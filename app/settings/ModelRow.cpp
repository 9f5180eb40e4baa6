#include "app/settings/ModelRow.h"

#include "app/settings/ModelRowTexts.h"
#include "app/settings/SettingsWidgets.h"
#include "app/support/DesktopWording.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace minutari::app {

namespace {

Tone toneOf(LocalModelStatus status) {
  switch (status) {
    case LocalModelStatus::missing:
      return Tone::secondary;
    case LocalModelStatus::downloading:
      return Tone::accent;
    case LocalModelStatus::ready:
      return Tone::green;
    case LocalModelStatus::failed:
      break;
  }
  return Tone::red;
}

}  // namespace

ModelRow::ModelRow(QWidget* parent, Form form)
    : QWidget(parent),
      form_(form),
      select_(new QRadioButton(this)),
      title_(new QLabel(this)),
      badge_(new QLabel(QStringLiteral("Active"), this)),
      description_(captionLabel({}, this)),
      ramMark_(new QLabel(this)),
      ram_(captionLabel({}, this)),
      status_(captionLabel({}, this)),
      progress_(new QProgressBar(this)),
      download_(new QPushButton(this)),
      spinner_(new QProgressBar(this)),
      readyMark_(new QLabel(QStringLiteral("\u2714"), this)) {
  title_->setTextFormat(Qt::PlainText);
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  QFont badgeFont = badge_->font();
  badgeFont.setBold(true);
  badgeFont.setPointSizeF(badgeFont.pointSizeF() * 0.85);
  badge_->setFont(badgeFont);
  setTone(badge_, Tone::accent);
  badge_->setContentsMargins(6, 1, 6, 1);
  QFont digits = status_->font();
  digits.setStyleHint(QFont::Monospace);
  digits.setFixedPitch(true);
  status_->setFont(digits);
  progress_->setRange(0, 1000);
  progress_->setTextVisible(false);
  progress_->setMaximumWidth(form == Form::onboarding ? 240 : 280);
  progress_->setMaximumHeight(8);
  spinner_->setRange(0, 0);
  spinner_->setTextVisible(false);
  spinner_->setFixedSize(48, 8);
  setTone(readyMark_, Tone::green);
  if (form == Form::onboarding) {
    QFont small = download_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    download_->setFont(small);
  }

  auto* titleLine = new QHBoxLayout;
  titleLine->setSpacing(6);
  titleLine->addWidget(title_);
  titleLine->addWidget(badge_);
  titleLine->addStretch(1);
  auto* ramLine = new QHBoxLayout;
  ramLine->setSpacing(4);
  ramLine->addWidget(ramMark_, 0, Qt::AlignTop);
  ramLine->addWidget(ram_, 1);
  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  column->addLayout(titleLine);
  column->addWidget(description_);
  column->addLayout(ramLine);
  column->addWidget(status_);
  column->addWidget(progress_);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 4, 0, 4);
  row->setSpacing(10);
  row->addWidget(select_, 0, Qt::AlignTop);
  row->addLayout(column, 1);
  row->addSpacing(8);
  row->addWidget(download_, 0, Qt::AlignTop);
  row->addWidget(spinner_, 0, Qt::AlignTop);
  row->addWidget(readyMark_, 0, Qt::AlignTop);

  // The rows' buttons belong to different widgets, so Qt cannot make them exclusive: a click on the
  // chosen model's button keeps it chosen instead of leaving no model marked.
  connect(select_, &QRadioButton::clicked, this, [this] {
    select_->setChecked(true);
    Q_EMIT chosen();
  });
  connect(download_, &QPushButton::clicked, this, &ModelRow::downloadRequested);
}

void ModelRow::showContent(const Content& content) {
  const LocalModelStatus status = content.download.status;
  const bool ready = status == LocalModelStatus::ready;
  // Exclusive, a screen reader reads the button as one choice among the models rather than as a check box; but
  // Qt only lets an exclusive button that is alone in its widget be unchecked while it is not exclusive.
  select_->setAutoExclusive(false);
  select_->setChecked(content.active);
  select_->setAutoExclusive(true);
  select_->setEnabled(ready);
  if (form_ == Form::settings)
    select_->setToolTip(ready ? QStringLiteral("Use this model") : QStringLiteral("Download to use this model"));
  title_->setText(content.title);
  // The check box chooses the model the row's title names; a screen reader reads that name with it.
  select_->setAccessibleName(content.title);
  badge_->setVisible(content.active);
  description_->setText(desktopWording(QString::fromUtf8(content.facts.description)));

  const int64_t need = content.download.ramRequired;
  const RamFit fit = ramFitFor(need, content.physicalMemory);
  const bool onboarding = form_ == Form::onboarding;
  ram_->setText(onboarding ? ramWarningLine(need, content.physicalMemory) : ramFitLine(need, content.physicalMemory));
  ram_->setVisible(!onboarding || fit != RamFit::fits);
  ramMark_->setVisible(fit != RamFit::fits);
  ramMark_->setText(fit == RamFit::tight ? QStringLiteral("\u26a0") : QStringLiteral("\u2716"));
  const Tone ramTone = fit == RamFit::fits ? Tone::secondary : (fit == RamFit::tight ? Tone::orange : Tone::red);
  setTone(ram_, ramTone);
  setTone(ramMark_, ramTone);

  // The onboarding's rows are short, but a failure always says why.
  status_->setVisible(!onboarding || status == LocalModelStatus::failed);
  status_->setText(downloadStatusLine(content.download, content.facts.approxMegabytes));
  setTone(status_, toneOf(status));
  progress_->setVisible(status == LocalModelStatus::downloading);
  progress_->setValue(static_cast<int>(clampedProgress(content.download.progress) * 1000.0F));

  // While its download runs, the row itself keeps the focus its button had, and gives it back to the button once
  // it offers Retry: Qt would hand it on to the next row's Download, which the user's next Space would start.
  const bool offered = status == LocalModelStatus::missing || status == LocalModelStatus::failed;
  if (!offered && download_->hasFocus()) setFocus();
  download_->setVisible(offered);
  if (offered && hasFocus()) download_->setFocus();
  download_->setText(status == LocalModelStatus::failed ? QStringLiteral("Retry") : QStringLiteral("Download"));
  // Every row has this button; a screen reader lists it without its row, so it says which model it fetches.
  download_->setAccessibleName(download_->text() + QLatin1Char(' ') + content.title);
  spinner_->setVisible(status == LocalModelStatus::downloading);
  readyMark_->setVisible(ready);
}

}  // namespace minutari::app
