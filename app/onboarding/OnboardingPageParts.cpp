#include "app/onboarding/OnboardingPageParts.h"

#include "app/platform/symbols/Symbols.h"
#include "app/support/DesktopWording.h"

#include <QHBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace minutari::app {

namespace {

constexpr int badgeSymbolSize = 16;

struct BadgeLook {
  const char* symbol;
  Tone tone;
  const char* text;
};

BadgeLook lookOf(OnboardingPermissionState state) {
  switch (state) {
    case OnboardingPermissionState::unknown:
      return {"questionmark.circle.fill", Tone::secondary, "Not requested yet"};
    case OnboardingPermissionState::granted:
      return {"checkmark.circle.fill", Tone::green, "Granted"};
    case OnboardingPermissionState::denied:
      return {"xmark.octagon.fill", Tone::red, "Denied \u2014 use System Settings to enable"};
    case OnboardingPermissionState::checking:
      break;
  }
  return {"clock.fill", Tone::accent, "Asking\u2026"};
}

QFont scaled(QFont font, qreal scale) {
  font.setPointSizeF(font.pointSizeF() * scale);
  return font;
}

}  // namespace

QVBoxLayout* pageColumn(QWidget* page) {
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);
  return column;
}

QLabel* pageTitle(const QString& text, QWidget* parent) {
  auto* title = new QLabel(text, parent);
  title->setTextFormat(Qt::PlainText);
  QFont font = scaled(title->font(), 1.9);
  font.setBold(true);
  title->setFont(font);
  return title;
}

QLabel* pageText(const QString& text, QWidget* parent, qreal scale) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setFont(scaled(label->font(), scale));
  setTone(label, Tone::secondary);
  return label;
}

QPushButton* largeButton(const QString& text, QWidget* parent) { return enlarged(new QPushButton(text, parent)); }

QPushButton* enlarged(QPushButton* button) {
  button->setFont(scaled(button->font(), 1.05));
  button->setMinimumHeight(32);
  button->setMinimumWidth(std::max(120, button->sizeHint().width() + 24));
  return button;
}

void showSymbol(QLabel* label, const QString& symbol, Tone tone, int size) {
  label->setPixmap(symbols::icon(symbol, colourOf(tone, label)).pixmap(size, size));
}

QLabel* symbolLabel(const QString& symbol, Tone tone, int size, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setFixedSize(size, size);
  showSymbol(label, symbol, tone, size);
  return label;
}

void onEachShow(QWidget* widget, std::function<void()> appeared) {
  class ShowWatcher : public QObject {
   public:
    ShowWatcher(QObject* parent, std::function<void()> appeared) : QObject(parent), appeared_(std::move(appeared)) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Show) appeared_();
      return false;
    }

   private:
    std::function<void()> appeared_;
  };
  widget->installEventFilter(new ShowWatcher(widget, std::move(appeared)));
}

QWidget* scrollingList(QWidget* content, QWidget* parent, int maxHeight) {
  auto* scroll = new QScrollArea(parent);
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setMaximumHeight(maxHeight);
  // Tab goes on to the rows' controls and past the list; the area itself is nothing to work.
  scroll->setFocusPolicy(Qt::NoFocus);
  return scroll;
}

StatusBadge::StatusBadge(QWidget* parent)
    : QWidget(parent), symbol_(new QLabel(this)), text_(new QLabel(this)) {
  symbol_->setFixedSize(badgeSymbolSize, badgeSymbolSize);
  text_->setTextFormat(Qt::PlainText);
  text_->setFont(scaled(text_->font(), 0.95));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  row->addWidget(symbol_);
  row->addWidget(text_, 1);
  showState(OnboardingPermissionState::unknown);
}

void StatusBadge::showState(OnboardingPermissionState state) {
  const BadgeLook look = lookOf(state);
  symbolName_ = QString::fromUtf8(look.symbol);
  showSymbol(symbol_, symbolName_, look.tone, badgeSymbolSize);
  text_->setText(desktopWording(QString::fromUtf8(look.text)));
}

}  // namespace minutari::app
