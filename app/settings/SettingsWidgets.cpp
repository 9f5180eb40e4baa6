#include "app/settings/SettingsWidgets.h"

#include "app/support/FocusInView.h"

#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace minutari::app {

namespace {

class WheelGuard : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return false;
    const auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->hasFocus()) return false;
    event->ignore();
    return true;
  }
};

}  // namespace

QColor colourOf(Tone tone, const QWidget* widget) {
  const QPalette& palette = widget->palette();
  switch (tone) {
    case Tone::primary:
      return palette.color(QPalette::WindowText);
    case Tone::secondary:
      return palette.color(QPalette::PlaceholderText);
    case Tone::tertiary: {
      QColor faint = palette.color(QPalette::PlaceholderText);
      faint.setAlphaF(0.7F);
      return faint;
    }
    case Tone::accent:
      return palette.color(QPalette::Highlight);
    case Tone::green:
      return QColor(0x1e, 0x8e, 0x3e);
    case Tone::orange:
      return QColor(0xd9, 0x6c, 0x00);
    case Tone::red:
      break;
  }
  return QColor(0xc6, 0x28, 0x28);
}

void setTone(QWidget* widget, Tone tone) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colourOf(tone, widget));
  palette.setColor(QPalette::Text, colourOf(tone, widget));
  widget->setPalette(palette);
}

QLabel* captionLabel(const QString& text, QWidget* parent, Tone tone, bool small) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * (small ? 0.85 : 0.92));
  label->setFont(font);
  setTone(label, tone);
  return label;
}

QVBoxLayout* addSection(QVBoxLayout* tab, const QString& title, QGroupBox** box) {
  auto* group = new QGroupBox(title);
  auto* layout = new QVBoxLayout(group);
  layout->setSpacing(8);
  tab->addWidget(group);
  if (box != nullptr) *box = group;
  return layout;
}

void addLabelled(QVBoxLayout* layout, const QString& label, QWidget* field) {
  auto* form = new QFormLayout;
  form->addRow(label, field);
  layout->addLayout(form);
}

void ignoreWheelUnlessFocused(QWidget* picker) {
  picker->setFocusPolicy(Qt::StrongFocus);
  picker->installEventFilter(new WheelGuard(picker));
}

QScrollArea* scrollingTab(QWidget* content) {
  auto* scroll = new QScrollArea;
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab goes to the controls inside, and the area scrolls to each; the area itself is nothing to work.
  scroll->setFocusPolicy(Qt::NoFocus);
  keepFocusInView(*scroll);
  return scroll;
}

QWidget* smallSpinner(QWidget* parent) {
  auto* spinner = new QProgressBar(parent);
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setFixedSize(40, 8);
  return spinner;
}

QWidget* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

QWidget* symbolLine(const QString& symbol, Tone symbolTone, QLabel* text, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  auto* mark = new QLabel(symbol, row);
  setTone(mark, symbolTone);
  mark->setAlignment(Qt::AlignTop);
  layout->addWidget(mark, 0, Qt::AlignTop);
  text->setParent(row);
  layout->addWidget(text, 1);
  return row;
}

}  // namespace minutari::app
