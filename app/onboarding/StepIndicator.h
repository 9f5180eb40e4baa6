#pragma once

#include "app/onboarding/OnboardingSteps.h"

#include <QColor>
#include <QList>
#include <QRect>
#include <QWidget>

namespace minutari::app {

// One capsule per page, left to right: the current page's wider, the pages up to it in the accent colour,
// the ones after it faint.
class StepIndicator : public QWidget {
  Q_OBJECT

 public:
  struct Capsule {
    QRect rect;
    QColor fill;
  };

  explicit StepIndicator(QWidget* parent = nullptr);
  void showStep(OnboardingStep step);
  // Where and in what colour each capsule is drawn.
  QList<Capsule> capsules() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  OnboardingStep step_ = OnboardingStep::welcome;
};

}  // namespace minutari::app
