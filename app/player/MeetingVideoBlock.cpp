#include "app/player/MeetingVideoBlock.h"

#include "app/player/MeetingAudioPlayer.h"
#include "app/player/VideoPopoutWindowController.h"
#include "app/player/VideoView.h"
#include "app/platform/symbols/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

namespace minutari::app {

namespace {

constexpr int buttonInset = 8;
constexpr int buttonPadding = 6;
constexpr double placeholderRadius = 6;

QWidget* makePlaceholder(QWidget* parent) {
  auto* placeholder = new QWidget(parent);
  auto* row = new QHBoxLayout(placeholder);
  row->setAlignment(Qt::AlignCenter);
  auto* icon = new QLabel(placeholder);
  const QColor dimmed = placeholder->palette().color(QPalette::PlaceholderText);
  icon->setPixmap(symbols::themed(QStringLiteral("window-new"), QStringLiteral("rectangle.on.rectangle"), dimmed)
                      .pixmap(QSize(12, 12), placeholder->devicePixelRatioF()));
  auto* text = new QLabel(QStringLiteral("Playing in a separate window"), placeholder);
  text->setTextFormat(Qt::PlainText);
  QFont caption = text->font();
  caption.setPointSizeF(caption.pointSizeF() * 0.85);
  text->setFont(caption);
  text->setForegroundRole(QPalette::PlaceholderText);
  row->addWidget(icon);
  row->addWidget(text);
  placeholder->setFixedHeight(MeetingVideoBlock::placeholderHeight);
  return placeholder;
}

}  // namespace

MeetingVideoBlock::MeetingVideoBlock(MeetingAudioPlayer& player, UserDefaults& defaults, QWidget* parent)
    : QWidget(parent), player_(player), defaults_(defaults), view_(new VideoView(this)),
      placeholder_(makePlaceholder(this)), button_(new QToolButton(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  view_->setFixedHeight(videoHeight);
  layout->addWidget(view_);
  layout->addWidget(placeholder_);
  button_->setAutoRaise(true);
  button_->setIconSize(QSize(14, 14));
  button_->setFixedSize(14 + 2 * buttonPadding, 14 + 2 * buttonPadding);
  button_->setStyleSheet(QStringLiteral("QToolButton { border-radius: %1px; background: rgba(255, 255, 255, 150); }")
                             .arg((14 + 2 * buttonPadding) / 2));
  connect(button_, &QToolButton::clicked, this, &MeetingVideoBlock::togglePopout);
  for (auto signal : {&MeetingAudioPlayer::hasVideoChanged, &MeetingAudioPlayer::videoPoppedOutChanged,
                      &MeetingAudioPlayer::videoChanged})
    connect(&player_, signal, this, &MeetingVideoBlock::refresh);
  refresh();
}

MeetingVideoBlock::~MeetingVideoBlock() = default;

void MeetingVideoBlock::togglePopout() {
  if (player_.videoPoppedOut()) {
    closePopout();
    return;
  }
  if (player_.video() == nullptr) return;
  if (!popout_) popout_ = std::make_unique<VideoPopoutWindowController>(defaults_);
  popout_->onClose = [player = QPointer<MeetingAudioPlayer>(&player_)] {
    if (player) player->setVideoPoppedOut(false);
  };
  popout_->show(player_.video());
  player_.setVideoPoppedOut(true);
}

void MeetingVideoBlock::closePopout() {
  if (popout_) popout_->close();
}

void MeetingVideoBlock::refresh() {
  const bool poppedOut = player_.videoPoppedOut();
  setVisible(player_.hasVideo());
  view_->setVideo(player_.video());
  const bool showsVideo = !poppedOut && player_.video() != nullptr;
  view_->setVisible(showsVideo);
  placeholder_->setVisible(poppedOut);
  // Without content the block is only as tall as its button.
  setMinimumHeight(showsVideo || poppedOut ? 0 : button_->height() + 2 * buttonInset);
  const QColor ink = palette().color(QPalette::WindowText);
  button_->setIcon(poppedOut ? symbols::themed(QStringLiteral("view-restore"),
                                               QStringLiteral("arrow.down.right.and.arrow.up.left"), ink)
                             : symbols::themed(QStringLiteral("window-new"),
                                               QStringLiteral("rectangle.portrait.and.arrow.right"), ink));
  button_->setToolTip(poppedOut ? QStringLiteral("Return video to the window")
                                : QStringLiteral("Open video in a separate window"));
  button_->setAccessibleName(button_->toolTip());
  placeButton();
}

void MeetingVideoBlock::resizeEvent(QResizeEvent*) { placeButton(); }

void MeetingVideoBlock::placeButton() {
  button_->move(width() - button_->width() - buttonInset, buttonInset);
  button_->raise();
}

void MeetingVideoBlock::paintEvent(QPaintEvent*) {
  if (!placeholder_->isVisible()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(placeholder_->geometry()), placeholderRadius, placeholderRadius);
  painter.fillPath(shape, palette().color(QPalette::Window));
}

}  // namespace minutari::app
