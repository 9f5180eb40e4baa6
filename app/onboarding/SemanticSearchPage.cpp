#include "app/onboarding/SemanticSearchPage.h"

#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/OnboardingPageParts.h"
#include "app/settings/ModelRowTexts.h"
#include "app/settings/SemanticStatus.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace minutari::app {

namespace {

constexpr int markSize = 14;

}  // namespace

SemanticSearchPage::SemanticSearchPage(OnboardingModel& model, QWidget* parent)
    : QWidget(parent), model_(model), enable_(new QCheckBox(QStringLiteral("Enable semantic search"), this)),
      status_(new QWidget(this)), progress_(new QProgressBar(status_)),
      mark_(new QLabel(status_)), text_(pageText({}, status_, 0.85)),
      retry_(new QPushButton(QStringLiteral("Retry"), status_)) {
  progress_->setRange(0, 1000);
  progress_->setTextVisible(false);
  progress_->setMaximumWidth(240);
  progress_->setMaximumHeight(8);
  mark_->setFixedSize(markSize, markSize);
  QFont small = retry_->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  retry_->setFont(small);
  auto* row = new QHBoxLayout(status_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(progress_, 1);
  row->addWidget(mark_);
  row->addWidget(text_, 1);
  row->addWidget(retry_);

  auto* column = pageColumn(this);
  column->addWidget(pageTitle(QStringLiteral("Search by meaning"), this));
  column->addWidget(pageText(QStringLiteral("Find transcript lines by meaning, not just exact words \u2014 so "
                                            "\"deadline\" also turns up \"let's wrap by Friday\". Runs fully on-device "
                                            "with a small multilingual model (~%1 MB). You can turn it off any time "
                                            "in Settings.")
                                 .arg(semanticModelMegabytes),
                             this));
  column->addWidget(enable_);
  column->addWidget(status_);
  column->addStretch(1);

  SettingsModel& settings = model_.settings();
  connect(enable_, &QCheckBox::clicked, this, [&settings](bool on) { settings.setSemanticSearchEnabled(on); });
  connect(retry_, &QPushButton::clicked, this, [&settings] { settings.setSemanticSearchEnabled(true); });
  connect(&settings, &SettingsModel::switchesChanged, this, &SemanticSearchPage::showState);
  connect(&settings, &SettingsModel::semanticChanged, this, &SemanticSearchPage::showState);
  onEachShow(this, [this] { appeared(); });
  showState();
}

void SemanticSearchPage::appeared() {
  SettingsModel& settings = model_.settings();
  if (!model_.didAutoEnableSemantic()) {
    model_.setDidAutoEnableSemantic();
    if (!settings.semanticSearchEnabled()) settings.setSemanticSearchEnabled(true);
  }
  settings.semanticPoll().start();
}

void SemanticSearchPage::showState() {
  const SettingsModel& settings = model_.settings();
  enable_->setChecked(settings.semanticSearchEnabled());
  status_->setVisible(settings.semanticSearchEnabled());
  const SemanticStatus status =
      semanticStatus(settings.semantic(), QStringLiteral("Ready \u2014 you can search by meaning."));
  progress_->setVisible(status.progress.has_value());
  progress_->setValue(static_cast<int>(clampedProgress(status.progress.value_or(0.0F)) * 1000.0F));
  mark_->setVisible(status.mark != SemanticStatus::Mark::none);
  if (status.mark == SemanticStatus::Mark::problem) {
    showSymbol(mark_, QStringLiteral("exclamationmark.triangle.fill"), Tone::orange, markSize);
  } else {
    showSymbol(mark_, QStringLiteral("checkmark.circle.fill"), Tone::green, markSize);
  }
  retry_->setVisible(!status.action.isEmpty());
  retry_->setText(status.action);
  retry_->setAccessibleName(status.actionName);
  text_->setText(status.text);
}

}  // namespace minutari::app
