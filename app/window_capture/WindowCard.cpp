#include "app/window_capture/WindowCard.h"

#include "app/support/FocusRing.h"
#include "app/support/PlainToolTip.h"

#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>

namespace minutari::app {

namespace {

constexpr int boxHeight = 140;
constexpr double cornerRadius = 8;
// Room around the card's contents for its focus ring.
constexpr int ringRoom = 4;

class CardAccessible : public QAccessibleWidget {
 public:
  explicit CardAccessible(WindowCard* card) : QAccessibleWidget(card, QAccessible::ListItem) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.selectable = true;
    state.selected = card()->isSelected();
    return state;
  }
  // The name says all its labels say.
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QStringList actionNames() const override { return QAccessibleWidget::actionNames() << pressAction(); }
  void doAction(const QString& action) override {
    if (action == pressAction()) {
      Q_EMIT card()->doubleClicked(card()->candidate().id);
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  WindowCard* card() const { return static_cast<WindowCard*>(widget()); }
};

QAccessibleInterface* accessibleCardParts(const QString& className, QObject* object) {
  if (className == QLatin1StringView(WindowCard::staticMetaObject.className()))
    return new CardAccessible(static_cast<WindowCard*>(object));
  if (className == QLatin1StringView(WindowCardList::staticMetaObject.className()))
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::List);
  return nullptr;
}

void readCardsAsListItems() {
  static const bool installed = (QAccessible::installFactory(accessibleCardParts), true);
  Q_UNUSED(installed);
}

QString sizeText(const QSizeF& size) {
  return QStringLiteral("%1 × %2").arg(static_cast<int>(size.width())).arg(static_cast<int>(size.height()));
}

}  // namespace

WindowCardList::WindowCardList(QWidget* parent) : QWidget(parent) {
  readCardsAsListItems();
  setAccessibleName(QStringLiteral("Windows"));
}

// The rounded box holding the thumbnail, with the selection border drawn inside its edge.
class WindowCard::ThumbnailBox : public QWidget {
 public:
  explicit ThumbnailBox(QWidget* parent) : QWidget(parent) { setFixedHeight(boxHeight); }

  void setImage(const QImage& image) {
    image_ = image;
    update();
  }
  void setSelected(bool selected) {
    selected_ = selected;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.setClipPath(shape);
    painter.fillPath(shape, palette().window());
    if (!image_.isNull()) {
      const QRect inside = rect().adjusted(4, 4, -4, -4);
      const QSize fitted = image_.size().scaled(inside.size(), Qt::KeepAspectRatio);
      const QRect target(inside.topLeft() + QPoint((inside.width() - fitted.width()) / 2, (inside.height() - fitted.height()) / 2),
                         fitted);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.drawImage(target, image_);
    }
    QColor border = selected_ ? palette().color(QPalette::Highlight) : palette().color(QPalette::PlaceholderText);
    if (!selected_) border.setAlphaF(0.25);
    const double width = selected_ ? 3 : 1;
    painter.setPen(QPen(border, width));
    painter.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), cornerRadius, cornerRadius);
  }

 private:
  QImage image_;
  bool selected_ = false;
};

WindowCard::WindowCard(const WindowCandidate& candidate, const QImage& icon, const QString& application,
                       QWidget* parent)
    : QFrame(parent),
      candidate_(candidate),
      fullTitle_(candidate.title.isEmpty() ? QStringLiteral("Untitled") : candidate.title),
      box_(new ThumbnailBox(this)),
      spinner_(new QProgressBar(box_)),
      title_(new QLabel(this)) {
  readCardsAsListItems();
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(application.isEmpty() ? fullTitle_ : QStringLiteral("%1, %2").arg(fullTitle_, application));
  setAccessibleDescription(sizeText(candidate.size));
  spinner_->setRange(0, 0);
  spinner_->setTextVisible(false);
  spinner_->setFixedSize(48, 6);
  auto* boxLayout = new QVBoxLayout(box_);
  boxLayout->addWidget(spinner_, 0, Qt::AlignCenter);

  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(6);
  if (!icon.isNull()) {
    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(QPixmap::fromImage(icon.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    iconLabel->setFixedSize(16, 16);
    titleRow->addWidget(iconLabel);
  }
  title_->setTextFormat(Qt::PlainText);
  title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  titleRow->addWidget(title_, 1);

  auto* size = new QLabel(sizeText(candidate.size), this);
  size->setTextFormat(Qt::PlainText);
  size->setForegroundRole(QPalette::PlaceholderText);
  QFont caption = size->font();
  caption.setPointSizeF(caption.pointSizeF() * 0.85);
  size->setFont(caption);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(ringRoom, ringRoom, ringRoom, ringRoom);
  layout->setSpacing(6);
  layout->addWidget(box_);
  layout->addLayout(titleRow);
  layout->addWidget(size);
  elideTitle();
}

void WindowCard::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  box_->setSelected(selected);
  QAccessible::State changed;
  changed.selected = true;
  QAccessibleStateChangeEvent event(this, changed);
  QAccessible::updateAccessibility(&event);
}

void WindowCard::setThumbnail(const QImage& image) {
  spinner_->hide();
  box_->setImage(image);
}

QString WindowCard::titleText() const { return title_->text(); }

void WindowCard::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Q_EMIT clicked(candidate_.id);
}

void WindowCard::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) Q_EMIT doubleClicked(candidate_.id);
}

void WindowCard::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (!hasFocus()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  FocusRing::paint(painter, rect(), cornerRadius + ringRoom, FocusRing::colour(palette()));
}

void WindowCard::focusInEvent(QFocusEvent* event) {
  QFrame::focusInEvent(event);
  update();
}

void WindowCard::focusOutEvent(QFocusEvent* event) {
  QFrame::focusOutEvent(event);
  update();
}

void WindowCard::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  elideTitle();
}

void WindowCard::elideTitle() {
  const int available = std::max(title_->width(), 1);
  title_->setText(title_->fontMetrics().elidedText(fullTitle_, Qt::ElideMiddle, available));
  setPlainToolTip(*title_, fullTitle_);
}

}  // namespace minutari::app
