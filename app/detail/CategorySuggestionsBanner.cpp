#include "app/detail/CategorySuggestionsBanner.h"

#include "app/detail/FollowUpFailureLine.h"
#include "app/detail/PanelStyle.h"
#include "app/detail/SummaryPanel.h"
#include "app/library/LibraryModel.h"
#include "app/shell/RegenerateButton.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

namespace minutari::app {

namespace {

// A long tag or folder name wraps this far, then ends in an ellipsis.
constexpr int nameLines = 2;

}  // namespace

CategorySuggestionsBanner::CategorySuggestionsBanner(LibraryModel& model, RecordingController& recording,
                                                     QWidget* parent)
    : QWidget(parent), model_(model) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* box = new TintedBox(8);
  outer->addWidget(box);

  QHBoxLayout* header = panelHeader(QStringLiteral("wand.and.stars"), accentColor(*this), TextStyle::caption,
                                    QStringLiteral("Suggested tags & folder"), *this);
  applyAll_ = new QPushButton(QStringLiteral("Apply all"));
  applyAll_->setFont(styledFont(*applyAll_, TextStyle::caption));
  connect(applyAll_, &QPushButton::clicked, &model, &LibraryModel::acceptAllCategorySuggestions);
  header->addWidget(applyAll_);
  box->stack()->addLayout(header);
  rows_ = new QVBoxLayout;
  rows_->setSpacing(8);
  box->stack()->addLayout(rows_);
  // The categories are asked for with the summary, so they are asked again with it.
  failure_ = new FollowUpFailureLine(
      new RegenerateButton(recording, QStringLiteral("Retry"), QStringLiteral("arrow.clockwise"), [this, &recording] {
        summarizeSelectedMeeting(model_.list(), model_.selected(), recording);
      }));
  box->stack()->addWidget(failure_);

  connect(&model.selected(), &SelectedMeeting::categorySuggestionsChanged, this, [this] { coalesced_.schedule(); });
  connect(&model.selected(), &SelectedMeeting::suggestionFailuresChanged, this, [this] { coalesced_.schedule(); });
  coalesced_.schedule();
}

void CategorySuggestionsBanner::refresh() {
  const QList<CategorySuggestion>& suggestions = model_.selected().categorySuggestions();
  const QString& failure = model_.selected().suggestionFailures().categorizing;
  failure_->setFailure(failure);
  setVisible(!suggestions.isEmpty() || !failure.isEmpty());
  applyAll_->setVisible(suggestions.size() >= 2);
  clearLayout(rows_);
  for (const CategorySuggestion& suggestion : suggestions) rows_->addWidget(makeRow(suggestion));
}

QWidget* CategorySuggestionsBanner::makeRow(const CategorySuggestion& suggestion) {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("suggestion-%1").arg(suggestion.id));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  const bool folder = suggestion.kind == QStringLiteral("folder");
  // The core creates what does not exist yet; it numbers existing tags and folders from 1.
  const bool isNew = suggestion.targetID < 1;
  QLabel* icon = symbolLabel(folder ? QStringLiteral("folder") : QStringLiteral("tag"), secondaryColor(*this),
                             TextStyle::caption);
  icon->setObjectName(folder ? QStringLiteral("folderIcon") : QStringLiteral("tagIcon"));
  line->addWidget(icon);
  auto* name = new ClampedLabel(nameLines);
  name->setFont(styledFont(*name, TextStyle::callout, QFont::Bold));
  name->setFullText(suggestion.targetName);
  line->addWidget(name);
  if (isNew) {
    auto* badge = new CapsuleLabel(QStringLiteral("new"), 5, 1);
    badge->setObjectName(QStringLiteral("newBadge"));
    QFont font = styledFont(*badge, TextStyle::caption2, QFont::Bold);
    badge->setFont(font);
    QPalette shades = badge->palette();
    shades.setColor(QPalette::WindowText, accentColor(*this));
    badge->setPalette(shades);
    line->addWidget(badge);
  }
  line->addStretch(1);
  line->addWidget(suggestionApplyButton(isNew ? QStringLiteral("Create & apply") : QStringLiteral("Apply"),
                                        [this, suggestion] { model_.acceptCategorySuggestion(suggestion); }));
  line->addWidget(
      suggestionDismissButton(*this, [this, suggestion] { model_.selected().dismissCategorySuggestion(suggestion); }));
  return row;
}

}  // namespace minutari::app
