#pragma once

// The building blocks the first-run pages share: a page's column, its title and texts, buttons of the
// two control sizes, symbols, and the badge that says where a permission stands.

#include "app/onboarding/OnboardingSteps.h"
#include "app/settings/SettingsWidgets.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace minutari::app {

// Top to bottom, 14 apart, without margins.
QVBoxLayout* pageColumn(QWidget* page);
// The page's title: large and bold.
QLabel* pageTitle(const QString& text, QWidget* parent);
// A secondary-coloured text that wraps onto as many lines as it needs; `scale` of the body font.
QLabel* pageText(const QString& text, QWidget* parent, qreal scale = 1.0);
// A button of the large control size: the one thing to press on a page.
QPushButton* largeButton(const QString& text, QWidget* parent);
// `button` in the size and font of a large button.
QPushButton* enlarged(QPushButton* button);
// A symbol of the application's table, drawn `size` square in `tone`.
QLabel* symbolLabel(const QString& symbol, Tone tone, int size, QWidget* parent);
void showSymbol(QLabel* label, const QString& symbol, Tone tone, int size);

// Runs `appeared` each time `widget` comes into view.
void onEachShow(QWidget* widget, std::function<void()> appeared);
// A list that scrolls vertically once it is taller than `maxHeight`, or than the room it is given; `content`
// holds the rows.
QWidget* scrollingList(QWidget* content, QWidget* parent, int maxHeight = QWIDGETSIZE_MAX);

// Where a permission stands: a symbol and a text beside it.
class StatusBadge : public QWidget {
  Q_OBJECT

 public:
  explicit StatusBadge(QWidget* parent = nullptr);
  void showState(OnboardingPermissionState state);

  QLabel* symbol() const { return symbol_; }
  QLabel* text() const { return text_; }
  // The symbol's name as last shown.
  const QString& symbolName() const { return symbolName_; }

 private:
  QLabel* symbol_;
  QLabel* text_;
  QString symbolName_;
};

}  // namespace minutari::app
