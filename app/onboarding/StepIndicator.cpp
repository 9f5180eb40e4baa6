#include "app/onboarding/StepIndicator.h"

#include "app/settings/SettingsWidgets.h"

#include <QPainter>

namespace minutari::app {

namespace {

constexpr int capsuleHeight = 4;
constexpr int currentWidth = 28;
constexpr int otherWidth = 18;
constexpr int spacing = 6;
constexpr qsizetype pages = 8;

}  // namespace

StepIndicator::StepIndicator(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StepIndicator::showStep(OnboardingStep step) {
  step_ = step;
  update();
}

QList<StepIndicator::Capsule> StepIndicator::capsules() const {
  QColor faint = colourOf(Tone::secondary, this);
  faint.setAlphaF(0.25F);
  const QColor accent = colourOf(Tone::accent, this);
  const int current = static_cast<int>(step_);
  QList<Capsule> capsules;
  int x = 0;
  for (int page = 0; page < pages; ++page) {
    const int width = page == current ? currentWidth : otherWidth;
    capsules.append({QRect(x, 0, width, capsuleHeight), page <= current ? accent : faint});
    x += width + spacing;
  }
  return capsules;
}

QSize StepIndicator::sizeHint() const {
  return {currentWidth + static_cast<int>(pages - 1) * (otherWidth + spacing), capsuleHeight};
}

void StepIndicator::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  for (const Capsule& capsule : capsules()) {
    painter.setBrush(capsule.fill);
    painter.drawRoundedRect(capsule.rect, capsuleHeight / 2.0, capsuleHeight / 2.0);
  }
}

}  // namespace minutari::app
