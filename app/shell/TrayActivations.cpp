#include "app/shell/TrayActivations.h"

#include <QDBusMessage>
#include <QtDBus/qtdbusglobal.h>

#include <atomic>
#include <cstdint>

QT_BEGIN_NAMESPACE
// QtDBus calls the hooks it is given with every method call that arrives, on the GUI thread and before the
// call is handled; exported for this use, though left out of the public headers. A build of Qt may leave it
// out: declared weak, it is then null and the application starts all the same, placing the popover at the
// pointer.
extern Q_DBUS_EXPORT void qDBusAddSpyHook(void (*hook)(const QDBusMessage&)) __attribute__((weak));
QT_END_NAMESPACE

namespace minutari::app {

namespace {

// The last position as two 32-bit halves, none while 0 (the position hosts give when they know none).
std::atomic<std::uint64_t> lastPosition{0};

std::uint64_t packed(qint32 x, qint32 y) {
  return (std::uint64_t{static_cast<std::uint32_t>(x)} << 32) | static_cast<std::uint32_t>(y);
}

void noteActivation(const QDBusMessage& call) {
  if (call.type() != QDBusMessage::MethodCallMessage || call.interface() != QLatin1StringView("org.kde.StatusNotifierItem") ||
      call.member() != QLatin1StringView("Activate"))
    return;
  const QList<QVariant> arguments = call.arguments();
  if (arguments.size() != 2) return;
  lastPosition = packed(arguments[0].toInt(), arguments[1].toInt());
}

}  // namespace

void watchTrayActivations() {
  if (qDBusAddSpyHook == nullptr) return;
  static const bool watching = (qDBusAddSpyHook(noteActivation), true);
  Q_UNUSED(watching);
}

std::optional<QPoint> lastTrayActivation() {
  const std::uint64_t position = lastPosition;
  if (position == 0) return std::nullopt;
  return QPoint(static_cast<qint32>(position >> 32), static_cast<qint32>(position & 0xffffffffU));
}

}  // namespace minutari::app
