#pragma once

#include <QDBusConnection>
#include <QPoint>
#include <QtGlobal>

namespace minutari::system_test {

// Clicks the tray item of the application with process id `pid`, as the desktop's tray host does when a
// user clicks it: the host calls Activate on the item the application registered with the session's
// watcher. False when the application has no item there within `limitMs`. `bus` is the session's bus.
bool clickTrayItem(qint64 pid, int limitMs, const QDBusConnection& bus = QDBusConnection::sessionBus());

// Whether the application with process id `pid` has an item registered with the watcher on `bus` within `limitMs`.
bool hasTrayItem(qint64 pid, int limitMs, const QDBusConnection& bus);

// The same click with the tray host at `place` on the screen: the pointer is there, as it is when a person
// clicks an item there, and the host hands that place on with the click.
bool clickTrayItemAt(qint64 pid, const QPoint& place, int limitMs);

// The click a host reports at `place` while the pointer is elsewhere, as a host does that hands on where its
// item is, or a click made with the keyboard.
bool activateTrayItemAt(qint64 pid, const QPoint& place, int limitMs);

// A click of the pointer's first button at `place`, as a person clicks an item in a tray that holds it
// itself (XEmbed): the pointer goes there first.
bool clickScreenAt(const QPoint& place, int limitMs);

}  // namespace minutari::system_test
