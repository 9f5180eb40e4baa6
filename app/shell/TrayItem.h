#pragma once

#include "app/shell/CoalescedRefresh.h"
#include "app/shell/PopoverState.h"
#include "app/shell/TrayAppearance.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

namespace minutari::app {

class RecordingController;
class RecordingPopover;
class TrayHostWatch;

// The application's item in the desktop's tray: its look follows the recording controller, and a click
// opens or closes the popover. Without a tray there is no item, until a tray starts; the popover can still be
// shown.
class TrayItem : public QObject {
  Q_OBJECT

 public:
  using PermissionSource = std::function<NotificationPermission()>;

  TrayItem(RecordingController& controller, RecordingPopover& popover, PermissionSource permission,
           QObject* parent = nullptr);
  ~TrayItem() override;

  // The item itself; none while the desktop has no tray.
  QSystemTrayIcon* icon() const { return icon_.get(); }
  TrayAppearance appearance() const { return appearance_; }
  QString toolTip() const;

  // A click on the item: closes an open popover and acknowledges a finished recording, else opens it.
  void toggleClicked();
  // Opens the popover below `anchor` (the item), with fresh storage figures.
  void showPopover(const QRect& anchor);
  // Opens the popover at the item, in front and active.
  void showPopoverAtItem();
  // Refreshes the item and an open popover once, on the next turn of the event loop.
  void scheduleRefresh();

 Q_SIGNALS:
  void refreshed();
  // A tray started after the application, and the item shows in it now.
  void iconAppeared();

 private:
  bool showIconIfTrayExists();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void refresh();
  void placePopover();
  void readDisk();
  PopoverState popoverState() const;
  QRect anchor() const;

  RecordingController& controller_;
  QPointer<RecordingPopover> popover_;
  PermissionSource permission_;
  std::unique_ptr<QSystemTrayIcon> icon_;
  // Until the item shows.
  std::unique_ptr<TrayHostWatch> trays_;
  TrayAppearance appearance_;
  DiskUsage disk_;
  Phase diskReadInPhase_ = Phase::idle;
  // The item the open popover belongs to.
  QRect anchor_;
  CoalescedRefresh coalesced_{this, [this] { refresh(); }};
  // When the popover last closed by itself: a click on the item closes it first and then arrives.
  QElapsedTimer closedByItself_;
};

}  // namespace minutari::app
