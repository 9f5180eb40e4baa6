#include "app/shell/TrayItem.h"

#include "app/platform/symbols/Symbols.h"
#include "app/recording/RecordingController.h"
#include "app/shell/PopoverPlacement.h"
#include "app/shell/RecordingPopover.h"
#include "app/shell/TrayActivations.h"
#include "app/shell/TrayHostWatch.h"
#include "app/support/Logging.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QScreen>

namespace minutari::app {

namespace {

// A click on the item arrives this soon after the popover closed for it.
constexpr qint64 sameClickMs = 300;

QIcon iconOf(const TrayAppearance& appearance) {
  const auto palette = appearance.colourful ? paletteColour(appearance.symbolName) : std::nullopt;
  return symbols::icon(appearance.symbolName, palette.value_or(QApplication::palette().color(QPalette::WindowText)));
}

}  // namespace

TrayItem::TrayItem(RecordingController& controller, RecordingPopover& popover, PermissionSource permission,
                   QObject* parent)
    : QObject(parent), controller_(controller), popover_(&popover), permission_(std::move(permission)) {
  popover.setWindowFlags(Qt::Popup);
  popover.installEventFilter(this);
  connect(&controller, &RecordingController::changed, this, &TrayItem::scheduleRefresh);
  refresh();
  trays_ = std::make_unique<TrayHostWatch>();
  if (showIconIfTrayExists()) return;
  qCWarning(lcApplication) << "no system tray available";
  connect(trays_.get(), &TrayHostWatch::trayStarted, this, [this] {
    if (showIconIfTrayExists()) Q_EMIT iconAppeared();
  });
}

bool TrayItem::showIconIfTrayExists() {
  if (!trays_->trayExists() || !QSystemTrayIcon::isSystemTrayAvailable()) return false;
  // Its word of the tray may be what brought this here.
  trays_.release()->deleteLater();
  watchTrayActivations();
  icon_ = std::make_unique<QSystemTrayIcon>();
  connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) toggleClicked();
  });
  icon_->setIcon(iconOf(appearance_));
  icon_->setToolTip(toolTip());
  icon_->show();
  qCInfo(lcApplication) << "showing the tray item";
  return true;
}

TrayItem::~TrayItem() = default;

QString TrayItem::toolTip() const { return QStringLiteral("Minutari") + appearance_.title; }

void TrayItem::toggleClicked() {
  if (!popover_) return;
  const bool closedForThisClick = closedByItself_.isValid() && closedByItself_.elapsed() < sameClickMs;
  closedByItself_.invalidate();
  if (popover_->isVisible() || closedForThisClick) {
    popover_->hide();
    closedByItself_.invalidate();
    controller_.acknowledgeFinished();
    return;
  }
  showPopover(anchor());
}

void TrayItem::showPopover(const QRect& anchorRect) {
  anchor_ = anchorRect;
  readDisk();
  popover_->apply(popoverState());
  popover_->adjustSize();
  placePopover();
  popover_->show();
}

void TrayItem::placePopover() {
  const QScreen* screen = QGuiApplication::screenAt(anchor_.center());
  popover_->move(popoverPosition(anchor_, popover_->size(), screen ? screen->availableGeometry() : QRect()));
}

void TrayItem::readDisk() {
  disk_ = readDiskUsage();
  diskReadInPhase_ = controller_.phase();
}

void TrayItem::showPopoverAtItem() {
  if (!popover_) return;
  showPopover(anchor());
  popover_->raise();
  popover_->activateWindow();
}

void TrayItem::scheduleRefresh() { coalesced_.schedule(); }

void TrayItem::refresh() {
  appearance_ = phaseAppearance(stateOf(controller_));
  if (icon_) {
    icon_->setIcon(iconOf(appearance_));
    icon_->setToolTip(toolTip());
  }
  if (popover_ && popover_->isVisible()) {
    // A recording saved, or one started, changes what the library holds on disk.
    if (controller_.phase() != diskReadInPhase_) readDisk();
    popover_->apply(popoverState());
  }
  Q_EMIT refreshed();
}

PopoverState TrayItem::popoverState() const {
  return {stateOf(controller_), permission_(), takeRecord(ffi::settings_get()), disk_};
}

// An item embedded in a tray knows its place. A StatusNotifier host says where it was clicked; the pointer is
// the last guess, as it may have moved on since.
QRect TrayItem::anchor() const {
  const QRect geometry = icon_ ? icon_->geometry() : QRect();
  if (geometry.isValid()) return geometry;
  return QRect(lastTrayActivation().value_or(QCursor::pos()), QSize(1, 1));
}

bool TrayItem::eventFilter(QObject* watched, QEvent* event) {
  // A popup closes by itself on a click outside it, the item's included; a window closes only when told.
  if (watched == popover_ && event->type() == QEvent::Hide && popover_->windowType() == Qt::Popup) closedByItself_.start();
  // The window manager keeps an ordinary window on the screen; a popup is kept there by its owner. Its layout
  // settles while it is being shown, so its first sizes come before it counts as visible.
  if (watched == popover_ && event->type() == QEvent::Resize && popover_->windowType() == Qt::Popup &&
      anchor_.isValid()) {
    placePopover();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace minutari::app
