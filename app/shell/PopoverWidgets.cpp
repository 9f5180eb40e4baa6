#include "app/shell/PopoverWidgets.h"

#include "app/platform/symbols/Symbols.h"
#include "app/shell/ShellColours.h"
#include "app/shell/WrappedLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace minutari::app {

namespace PopoverStyle {

void apply(QLabel* label, Text style, bool secondary) {
  QFont font = label->font();
  const double base = QFont().pointSizeF();
  switch (style) {
    case Text::headline:
      font.setBold(true);
      font.setPointSizeF(base);
      break;
    case Text::caption: font.setPointSizeF(base * 0.9); break;
    case Text::captionBold:
      font.setPointSizeF(base * 0.9);
      font.setBold(true);
      break;
    case Text::secondCaption: font.setPointSizeF(base * 0.82); break;
  }
  label->setFont(font);
  if (secondary) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ShellColours::secondary());
    label->setPalette(palette);
  }
}

QLabel* label(Text style, bool secondary, QWidget* parent) {
  auto* created = new QLabel(parent);
  created->setTextFormat(Qt::PlainText);
  apply(created, style, secondary);
  return created;
}

QLabel* wrappedLabel(Text style, bool secondary, QWidget* parent) {
  auto* created = new WrappedLabel(parent);
  apply(created, style, secondary);
  return created;
}

QLabel* errorLabel(QWidget* parent) {
  QLabel* created = wrappedLabel(Text::caption, false, parent);
  created->setStyleSheet(QStringLiteral("color: %1").arg(ShellColours::red().name()));
  return created;
}

QPixmap symbol(const QString& name, const QColor& colour, int size) {
  return symbols::icon(name, colour).pixmap(size, size);
}

QFrame* divider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

QProgressBar* progressBar(QWidget* parent, int height) {
  auto* bar = new QProgressBar(parent);
  bar->setRange(0, 1000);
  bar->setTextVisible(false);
  bar->setFixedHeight(height);
  return bar;
}

void setFraction(QProgressBar* bar, float fraction) {
  bar->setValue(static_cast<int>(std::clamp(std::isnan(fraction) ? 0.0F : fraction, 0.0F, 1.0F) * 1000.0F));
}

QProgressBar* spinner(QWidget* parent) {
  QProgressBar* bar = progressBar(parent, 6);
  bar->setRange(0, 0);
  bar->setFixedWidth(16);
  return bar;
}

}  // namespace PopoverStyle

using PopoverStyle::Text;

Dot::Dot(int diameter, QWidget* parent) : QWidget(parent) { setFixedSize(diameter, diameter); }

void Dot::setColour(const QColor& colour) {
  if (colour == colour_) return;
  colour_ = colour;
  update();
}

void Dot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour_);
  painter.drawEllipse(rect());
}

BannerWidget::BannerWidget(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("banner"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 8, 8, 8);
  row->setSpacing(8);
  icon_ = new QLabel(this);
  row->addWidget(icon_, 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setSpacing(4);
  title_ = PopoverStyle::wrappedLabel(Text::captionBold, false, this);
  text_ = PopoverStyle::wrappedLabel(Text::secondCaption, true, this);
  progress_ = PopoverStyle::progressBar(this, 6);
  progressLine_ = PopoverStyle::label(Text::secondCaption, true, this);
  buttons_ = new QWidget(this);
  auto* buttonRow = new QHBoxLayout(buttons_);
  buttonRow->setContentsMargins(0, 0, 0, 0);
  buttonRow->setSpacing(8);
  buttonRow->addStretch();
  for (QWidget* widget : {static_cast<QWidget*>(title_), static_cast<QWidget*>(text_), static_cast<QWidget*>(progress_),
                          static_cast<QWidget*>(progressLine_), buttons_})
    column->addWidget(widget);
  row->addLayout(column, 1);
}

QPushButton* BannerWidget::addButton(const QString& title) {
  auto* button = new QPushButton(title, buttons_);
  auto* row = static_cast<QHBoxLayout*>(buttons_->layout());
  row->insertWidget(row->count() - 1, button);
  return button;
}

void BannerWidget::apply(const PopoverTexts::Banner& banner) {
  icon_->setPixmap(PopoverStyle::symbol(banner.icon, banner.tint, 16));
  title_->setText(banner.title);
  text_->setVisible(banner.text.has_value());
  text_->setText(banner.text.value_or(QString()));
  progress_->setVisible(banner.showsProgress);
  PopoverStyle::setFraction(progress_, banner.progress);
  progressLine_->setVisible(banner.showsProgress);
  progressLine_->setText(banner.progressLine);
  QColor ground = banner.tint;
  ground.setAlphaF(0.12F);
  setStyleSheet(QStringLiteral("#banner { background: %1; border-radius: 6px; }").arg(ground.name(QColor::HexArgb)));
}

WarningBox::WarningBox(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("warning"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 8, 8, 8);
  row->setSpacing(6);
  auto* icon = new QLabel(this);
  icon->setPixmap(PopoverStyle::symbol(QStringLiteral("exclamationmark.triangle.fill"), ShellColours::orange()));
  row->addWidget(icon, 0, Qt::AlignTop);
  text_ = PopoverStyle::wrappedLabel(Text::caption, false, this);
  row->addWidget(text_, 1);
  setStyleSheet(QStringLiteral("#warning { background: rgba(255, 149, 0, 31); border-radius: 8px; }"));
}

void WarningBox::setWarning(const std::optional<QString>& warning) {
  setVisible(warning.has_value());
  text_->setText(warning.value_or(QString()));
}

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, int maxLines, QWidget* parent)
    : QLabel(parent), mode_(mode), maxLines_(maxLines) {
  setTextFormat(Qt::PlainText);
  setWordWrap(maxLines > 1);
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text) {
  if (text == fullText_ && !this->text().isEmpty()) return;
  fullText_ = text;
  elide();
}

QSize ElidedLabel::minimumSizeHint() const {
  return {0, fontMetrics().lineSpacing() * (maxLines_ > 1 && fullText_.size() > 40 ? maxLines_ : 1)};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  elide();
}

void ElidedLabel::elide() {
  const QFontMetrics metrics = fontMetrics();
  const int room = std::max(width(), 40);
  if (maxLines_ <= 1) {
    setText(metrics.elidedText(fullText_, mode_, room));
    return;
  }
  const auto fits = [&](const QString& candidate) {
    const QRect bounds = metrics.boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, candidate);
    return bounds.height() <= metrics.lineSpacing() * maxLines_;
  };
  if (fits(fullText_)) {
    setText(fullText_);
    return;
  }
  // The shortest cut from the head that fits.
  qsizetype low = 1;
  qsizetype high = fullText_.size();
  while (low < high) {
    const qsizetype middle = (low + high) / 2;
    if (fits(QStringLiteral("…") + fullText_.mid(middle))) high = middle;
    else low = middle + 1;
  }
  setText(QStringLiteral("…") + fullText_.mid(low));
}

ElidedLabel* previewLabel(int maxLines, QWidget* parent) {
  auto* label = new ElidedLabel(Qt::ElideLeft, maxLines, parent);
  PopoverStyle::apply(label, Text::secondCaption, true);
  QFont italic = label->font();
  italic.setItalic(true);
  label->setFont(italic);
  return label;
}

void showPreview(ElidedLabel* label, const std::optional<QString>& phrase) {
  label->setVisible(phrase.has_value());
  if (phrase) label->setFullText(QStringLiteral("“") + *phrase + QStringLiteral("”"));
}

RoleLine::RoleLine(const QString& icon, const QString& role, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  auto* iconLabel = new QLabel(this);
  iconLabel->setFixedWidth(14);
  iconLabel->setPixmap(PopoverStyle::symbol(icon, ShellColours::secondary(), 12));
  row->addWidget(iconLabel);
  auto* roleLabel = PopoverStyle::label(Text::secondCaption, true, this);
  roleLabel->setText(role);
  row->addWidget(roleLabel);
  row->addSpacing(8);
  value_ = new ElidedLabel(Qt::ElideMiddle, 1, this);
  PopoverStyle::apply(value_, Text::secondCaption);
  value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(value_, 1);
}

}  // namespace minutari::app
