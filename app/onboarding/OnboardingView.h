#pragma once

#include "app/onboarding/OnboardingSteps.h"

#include <QWidget>

class QPushButton;
class QStackedWidget;

namespace minutari::app {

class OnboardingModel;
class StepIndicator;

// The frame of the first-run setup: the product's header with the step indicator, the page of the current
// step, and the footer with Back and the button that goes on ("Get started", "Continue", "Finish"). That
// button is the default: Return presses it while it is enabled, unless a text field takes the Return or
// the focus is on another push button, which Return then presses.
class OnboardingView : public QWidget {
  Q_OBJECT

 public:
  explicit OnboardingView(OnboardingModel& model, QWidget* parent = nullptr);

  OnboardingModel& model() const { return model_; }
  StepIndicator* stepIndicator() const { return indicator_; }
  QPushButton* backButton() const { return back_; }
  QPushButton* nextButton() const { return next_; }
  QStackedWidget* pages() const { return pages_; }
  // The page of `step`; an empty one for `done`.
  QWidget* page(OnboardingStep step) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* makeHeader();
  void addPages();
  void showStep();
  void showNextButton();
  void goOn();

  OnboardingModel& model_;
  StepIndicator* indicator_;
  QStackedWidget* pages_;
  QPushButton* back_;
  QPushButton* next_;
};

}  // namespace minutari::app
