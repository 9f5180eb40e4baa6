#include "app/settings/SummaryTab.h"

#include "app/settings/DiarizationSection.h"
#include "app/settings/PromptEditor.h"
#include "app/settings/SettingsModel.h"
#include "app/settings/SettingsWidgets.h"
#include "app/settings/SummarySection.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace minutari::app {

SummaryTab::SummaryTab(SettingsModel& model, QWidget* parent)
    : QWidget(parent), model_(model), summary_(new SummarySection(model, this)),
      diarization_(new DiarizationSection(model, this)) {
  auto* tab = new QVBoxLayout(this);
  addSection(tab, QStringLiteral("Summary"))->addWidget(summary_);
  addSection(tab, QStringLiteral("Speaker separation"))->addWidget(diarization_);
  auto* prompts = addSection(tab, QStringLiteral("Prompts"), &prompts_);
  prompts->addWidget(captionLabel(QStringLiteral("Advanced: customize the instructions sent to the summary model. Leave a "
                                                 "field empty to use the built-in default. The conversation language is "
                                                 "enforced automatically on top of whatever you write."),
                                  prompts_));
  summaryPrompt_ = new PromptEditor(model, &SettingsValues::summaryPrompt, model.defaultSummaryPrompt(),
                                    QStringLiteral("Summary prompt"),
                                    QStringLiteral("Shapes the meeting title, summary and action points (tone, structure, "
                                                   "what to emphasize)."),
                                    prompts_);
  speakerIdPrompt_ = new PromptEditor(
      model, &SettingsValues::speakerIdPrompt, model.defaultSpeakerIdPrompt(), QStringLiteral("Speaker-name prompt"),
      QStringLiteral("How real names are inferred for \u201cSpeaker 1/2\u201d. The default reasons from the exchange "
                     "\u2014 a name you\u2019re greeted with belongs to whoever replies, not the greeter."),
      prompts_);
  categoryPrompt_ = new PromptEditor(
      model, &SettingsValues::categoryPrompt, model.defaultCategoryPrompt(), QStringLiteral("Tags & folder prompt"),
      QStringLiteral("How tags and a folder are suggested from the summary. The default prefers your existing "
                     "tags/folders and only proposes a new one when clearly warranted."),
      prompts_);
  prompts->addWidget(summaryPrompt_);
  prompts->addWidget(speakerIdPrompt_);
  prompts->addWidget(categoryPrompt_);
  tab->addStretch(1);

  connect(&model_, &SettingsModel::valuesChanged, this, &SummaryTab::showPrompts);
  showPrompts();
}

void SummaryTab::showPrompts() { prompts_->setVisible(model_.values().backend != SummaryBackend::disabled); }

}  // namespace minutari::app
