#include "app/detail/PanelStyle.h"

#include "app/platform/symbols/Symbols.h"
#include "app/support/FocusRing.h"
#include "app/support/MenuText.h"
#include "app/support/PlainToolTip.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

#include <cmath>

namespace minutari::app {

namespace {

constexpr int boxMargin = 10;
constexpr qreal boxRadius = 8.0;
constexpr qreal boxTint = 0.06;
constexpr qreal capsuleTint = 0.15;
constexpr int capsuleGap = 2;
constexpr int capsuleLeastLetters = 5;

QColor withAlpha(QColor colour, qreal alpha) {
  colour.setAlphaF(alpha);
  return colour;
}

void paintCapsule(QWidget& widget) {
  QPainter painter(&widget);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(withAlpha(accentColor(widget), capsuleTint));
  const QRectF bounds = widget.rect();
  painter.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
}

}  // namespace

QFont styledFont(const QWidget& widget, TextStyle style, QFont::Weight weight) {
  QFont font = widget.font();
  const qreal base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
  const qreal scale = [style] {
    switch (style) {
      case TextStyle::headline: return 1.1;
      case TextStyle::subheadline: return 1.05;
      case TextStyle::callout: return 1.0;
      case TextStyle::caption: return 0.9;
      case TextStyle::caption2: return 0.82;
    }
    return 1.0;
  }();
  font.setPointSizeF(base * scale);
  font.setWeight(style == TextStyle::headline && weight == QFont::Normal ? QFont::Bold : weight);
  return font;
}

QColor accentColor(const QWidget& widget) { return widget.palette().color(QPalette::Highlight); }
QColor secondaryColor(const QWidget& widget) { return withAlpha(widget.palette().color(QPalette::WindowText), 0.62); }
QColor tertiaryColor(const QWidget& widget) { return withAlpha(widget.palette().color(QPalette::WindowText), 0.42); }
QColor systemGreen() { return {0x28, 0xA7, 0x45}; }
QColor systemRed() { return {0xE5, 0x39, 0x35}; }

QLabel* plainLabel(const QString& text, TextStyle style, QFont::Weight weight, std::optional<QColor> colour,
                   QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setFont(styledFont(*label, style, weight));
  if (colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, *colour);
    label->setPalette(palette);
  }
  return label;
}

QLabel* symbolLabel(const QString& symbol, const QColor& colour, TextStyle style, QWidget* parent) {
  auto* label = new QLabel(parent);
  const int side = QFontMetrics(styledFont(*label, style)).height();
  label->setPixmap(symbols::icon(symbol, colour).pixmap(side, side));
  label->setFixedSize(side, side);
  return label;
}

QFrame* dividerLine(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

TintedBox::TintedBox(int spacing, QWidget* parent) : QWidget(parent), stack_(new QVBoxLayout(this)) {
  stack_->setContentsMargins(boxMargin, boxMargin, boxMargin, boxMargin);
  stack_->setSpacing(spacing);
  stack_->setAlignment(Qt::AlignTop);
}

void TintedBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(withAlpha(accentColor(*this), boxTint));
  painter.drawRoundedRect(QRectF(rect()), boxRadius, boxRadius);
}

CapsuleLabel::CapsuleLabel(const QString& text, int horizontalInset, int verticalInset, QWidget* parent)
    : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setText(text);
  setContentsMargins(horizontalInset, verticalInset, horizontalInset, verticalInset);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CapsuleLabel::paintEvent(QPaintEvent* event) {
  paintCapsule(*this);
  QLabel::paintEvent(event);
}

CapsuleButton::CapsuleButton(const QString& text, const QString& symbol, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol) {
  setText(text);
  setPlainToolTip(*this, text);
  setFont(styledFont(*this, TextStyle::caption));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

int CapsuleButton::symbolSide() const { return QFontMetrics(styledFont(*this, TextStyle::caption2)).height() * 3 / 4; }

int CapsuleButton::chromeWidth() const { return 6 + capsuleGap + symbolSide() + 6; }

int CapsuleButton::textWidth() const {
  return static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(text())));
}

QSize CapsuleButton::sizeHint() const { return {chromeWidth() + textWidth(), QFontMetrics(font()).height() + 4}; }

QSize CapsuleButton::minimumSizeHint() const {
  // A short name stays whole however full the row; a longer one keeps its first letters.
  const int least = QFontMetrics(font()).averageCharWidth() * capsuleLeastLetters;
  return {chromeWidth() + std::min(least, textWidth()), sizeHint().height()};
}

QString CapsuleButton::shownText() const {
  const int room = width() - chromeWidth();
  if (room >= textWidth()) return text();
  return QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, room);
}

void CapsuleButton::paintEvent(QPaintEvent*) {
  paintCapsule(*this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const int room = width() - chromeWidth();
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(QRect(6, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shownText());
  const int side = symbolSide();
  symbols::icon(symbol_, palette().color(QPalette::WindowText))
      .paint(&painter, QRect(6 + room + capsuleGap, (height() - side) / 2, side, side));
  if (hasFocus()) FocusRing::paint(painter, QRectF(rect()), height() / 2.0, FocusRing::colour(palette()));
}

ClampedLabel::ClampedLabel(int maxLines, QWidget* parent) : QLabel(parent), maxLines_(maxLines) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  // The text is clamped to whatever width the layout gives; a long word must not widen the layout.
  setMinimumWidth(1);
}

void ClampedLabel::setFullText(const QString& text) {
  fullText_ = text;
  setPlainToolTip(*this, text);
  clamp();
}

void ClampedLabel::setTextColor(const QColor& colour) {
  QPalette shades = palette();
  shades.setColor(QPalette::WindowText, colour);
  setPalette(shades);
}

int ClampedLabel::heightForWidth(int width) const {
  const QFontMetrics metrics(font());
  const QRect needed = metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, clamped(width));
  return std::min(needed.height(), metrics.lineSpacing() * maxLines_);
}

QSize ClampedLabel::sizeHint() const {
  const QMargins margins = contentsMargins();
  // Rounded up, and a pixel more: the label wraps its text on fractional advances, and a width that the
  // rounding left a fraction short sends the last word to a line of its own.
  const int textWidth = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(fullText_))) + 1;
  const int width = textWidth + margins.left() + margins.right() + 2 * margin();
  return {width, heightForWidth(width)};
}

void ClampedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  clamp();
}

void ClampedLabel::clamp() {
  // Until a layout has given it a width, the label's size says nothing about the room it will have.
  const QString shown = testAttribute(Qt::WA_Resized) ? clamped(std::max(width(), 1)) : fullText_;
  if (shown != text()) QLabel::setText(shown);
}

QString ClampedLabel::clamped(int width) const {
  const QFontMetrics metrics(font());
  const int limit = metrics.lineSpacing() * maxLines_;
  // A word longer than the line does not wrap; it must not run past the edge either.
  const auto fits = [&](const QString& candidate) {
    const QRect needed = metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, candidate);
    return needed.height() <= limit && needed.width() <= width;
  };
  if (fits(fullText_)) return fullText_;
  // The longest beginning that still fits with the ellipsis, found by halving.
  qsizetype low = 0;
  qsizetype high = fullText_.size();
  while (low < high) {
    const qsizetype middle = (low + high + 1) / 2;
    if (fits(fullText_.left(middle) + QStringLiteral("\u2026"))) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return fullText_.left(low) + QStringLiteral("\u2026");
}

QHBoxLayout* panelHeader(const QString& symbol, const QColor& symbolColour, TextStyle symbolStyle,
                         const QString& title, const QWidget& owner) {
  auto* header = new QHBoxLayout;
  header->setSpacing(6);
  header->addWidget(symbolLabel(symbol, symbolColour, symbolStyle));
  header->addWidget(plainLabel(title, TextStyle::caption, QFont::Bold, secondaryColor(owner)));
  header->addStretch(1);
  return header;
}

QPushButton* suggestionApplyButton(const QString& title, std::function<void()> action) {
  auto* apply = new QPushButton(shownAsWritten(title));
  apply->setObjectName(QStringLiteral("apply"));
  apply->setFont(styledFont(*apply, TextStyle::caption));
  QObject::connect(apply, &QPushButton::clicked, apply, [action = std::move(action)] { action(); });
  return apply;
}

QToolButton* suggestionDismissButton(const QWidget& owner, std::function<void()> action) {
  auto* dismiss = new QToolButton;
  dismiss->setObjectName(QStringLiteral("dismiss"));
  dismiss->setAutoRaise(true);
  dismiss->setIcon(symbols::icon(QStringLiteral("xmark"), secondaryColor(owner)));
  dismiss->setToolTip(QStringLiteral("Dismiss this suggestion"));
  dismiss->setAccessibleName(dismiss->toolTip());
  QObject::connect(dismiss, &QToolButton::clicked, dismiss, [action = std::move(action)] { action(); });
  return dismiss;
}

void clearLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) delete widget;
    if (QLayout* inner = item->layout()) clearLayout(inner);
    delete item;
  }
}

}  // namespace minutari::app
