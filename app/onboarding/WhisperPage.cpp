#include "app/onboarding/WhisperPage.h"

#include "app/onboarding/OnboardingPageParts.h"
#include "app/settings/ModelFacts.h"
#include "app/settings/ModelRow.h"
#include "app/settings/SettingsBindings.h"

#include <QLabel>
#include <QVBoxLayout>

namespace minutari::app {

WhisperPage::WhisperPage(SettingsModel& settings, QWidget* parent) : QWidget(parent), settings_(settings) {
  auto* list = new QWidget(this);
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  for (WhisperVariantChoice variant : allChoices<WhisperVariantChoice>()) {
    auto* row = new ModelRow(list, ModelRow::Form::onboarding);
    rows_.insert(variant, row);
    rows->addWidget(row);
    rows->addWidget(divider(list));
    connect(row, &ModelRow::chosen, this, [this, variant] { saveValue(settings_, &SettingsValues::whisperModel, variant); });
    connect(row, &ModelRow::downloadRequested, this, [this, variant] { settings_.downloadWhisperVariant(variant); });
  }
  auto* scroll = scrollingList(list, this, 240);
  onEachShow(scroll, [this] { settings_.refreshAllWhisperStatuses(); });

  auto* column = pageColumn(this);
  column->addWidget(pageTitle(QStringLiteral("Transcription model"), this));
  column->addWidget(pageText(QStringLiteral("Pick the Whisper model used for transcribing your meetings. If you're "
                                            "recording in non-English languages, prefer a non-turbo variant. You can "
                                            "switch later in Settings."),
                             this));
  column->addWidget(scroll);
  column->addStretch(1);

  connect(&settings_, &SettingsModel::whisperDownloadsChanged, this, &WhisperPage::showRows);
  connect(&settings_, &SettingsModel::valuesChanged, this, &WhisperPage::showRows);
  showRows();
}

void WhisperPage::showRows() {
  for (auto [variant, row] : rows_.asKeyValueRange()) {
    row->showContent(rowContent(settings_, variant));
  }
}

}  // namespace minutari::app
