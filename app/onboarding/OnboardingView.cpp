#include "app/onboarding/OnboardingView.h"

#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/OnboardingPageParts.h"
#include "app/onboarding/PermissionPages.h"
#include "app/onboarding/SemanticSearchPage.h"
#include "app/onboarding/StepIndicator.h"
#include "app/onboarding/SummaryPage.h"
#include "app/onboarding/WhisperPage.h"
#include "app/shell/ApplicationIcon.h"
#include "app/support/DefaultButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace minutari::app {

namespace {

constexpr int iconSize = 48;

}  // namespace

OnboardingView::OnboardingView(OnboardingModel& model, QWidget* parent)
    : QWidget(parent), model_(model), indicator_(new StepIndicator(this)), pages_(new QStackedWidget(this)),
      back_(new QPushButton(QStringLiteral("Back"), this)), next_(enlarged(new DefaultButton(this))) {
  setMinimumSize(520, 480);
  addPages();

  auto* content = new QWidget(this);
  auto* contentLayout = new QVBoxLayout(content);
  contentLayout->setContentsMargins(24, 24, 24, 24);
  contentLayout->addWidget(pages_);

  auto* footer = new QWidget(this);
  auto* footerRow = new QHBoxLayout(footer);
  footerRow->setContentsMargins(24, 14, 24, 14);
  footerRow->setSpacing(10);
  footerRow->addWidget(back_);
  footerRow->addStretch(1);
  footerRow->addWidget(next_);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(makeHeader());
  column->addWidget(divider(this));
  column->addWidget(content, 1);
  column->addWidget(divider(this));
  column->addWidget(footer);

  connect(back_, &QPushButton::clicked, &model_, &OnboardingModel::back);
  connect(next_, &QPushButton::clicked, this, &OnboardingView::goOn);
  connect(&model_, &OnboardingModel::stepChanged, this, &OnboardingView::showStep);
  connect(&model_, &OnboardingModel::permissionsChanged, this, &OnboardingView::showNextButton);
  showStep();
}

QWidget* OnboardingView::makeHeader() {
  auto* header = new QWidget(this);
  auto* icon = new QLabel(header);
  icon->setObjectName(QStringLiteral("applicationIcon"));
  icon->setFixedSize(iconSize, iconSize);
  icon->setPixmap(applicationIcon().pixmap(iconSize, iconSize));
  auto* name = new QLabel(QStringLiteral("Minutari"), header);
  QFont title = name->font();
  title.setPointSizeF(title.pointSizeF() * 1.4);
  title.setBold(true);
  name->setFont(title);
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  names->addWidget(name);
  names->addWidget(pageText(QStringLiteral("First-launch setup"), header, 0.85));
  auto* row = new QHBoxLayout;
  row->setContentsMargins(24, 18, 24, 12);
  row->setSpacing(12);
  row->addWidget(icon);
  row->addLayout(names, 1);
  auto* column = new QVBoxLayout(header);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addLayout(row);
  auto* indicatorRow = new QHBoxLayout;
  indicatorRow->setContentsMargins(24, 0, 24, 10);
  indicatorRow->addWidget(indicator_);
  column->addLayout(indicatorRow);
  return header;
}

void OnboardingView::addPages() {
  pages_->addWidget(makeWelcomePage(pages_));
  pages_->addWidget(PermissionPage::microphone(model_, pages_));
  pages_->addWidget(PermissionPage::audioCapture(model_, pages_));
  pages_->addWidget(PermissionPage::notifications(model_, pages_));
  pages_->addWidget(new ScreenRecordingPage(model_, pages_));
  pages_->addWidget(new WhisperPage(model_.settings(), pages_));
  pages_->addWidget(new SummaryPage(model_.settings(), pages_));
  pages_->addWidget(new SemanticSearchPage(model_, pages_));
  pages_->addWidget(new QWidget(pages_));
}

QWidget* OnboardingView::page(OnboardingStep step) const { return pages_->widget(static_cast<int>(step)); }

void OnboardingView::showStep() {
  const OnboardingStep step = model_.step();
  pages_->setCurrentIndex(static_cast<int>(step));
  indicator_->showStep(step);
  back_->setVisible(step != OnboardingStep::welcome);
  showNextButton();
}

void OnboardingView::showNextButton() {
  const OnboardingStep step = model_.step();
  if (step == OnboardingStep::semanticSearch) {
    next_->setText(QStringLiteral("Finish"));
    next_->setEnabled(true);
    return;
  }
  next_->setText(step == OnboardingStep::welcome ? QStringLiteral("Get started") : QStringLiteral("Continue"));
  next_->setEnabled(model_.continueEnabled());
}

void OnboardingView::goOn() {
  if (model_.step() == OnboardingStep::semanticSearch) {
    model_.finish();
  } else {
    model_.next();
  }
}

void OnboardingView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) model_.refreshAllPermissionStates();
}

void OnboardingView::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // A text field's Return saves what was typed; it does not also leave the page.
  if (!enter || qobject_cast<QLineEdit*>(focusWidget()) != nullptr) {
    QWidget::keyPressEvent(event);
    return;
  }
  // As on the desktops: Return on a focused push button ("Back", a page's "Download") presses that button;
  // anywhere else (a list, a choice) it presses the way on.
  auto* focusedButton = qobject_cast<QPushButton*>(focusWidget());
  QPushButton* pressed = focusedButton != nullptr ? focusedButton : next_;
  if (pressed->isEnabled()) pressed->click();
}

}  // namespace minutari::app
