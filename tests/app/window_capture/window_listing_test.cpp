// The window listings against real windows under Xvfb and openbox.
#include "app/platform/x11/X11WindowList.h"
#include "app/window_capture/WindowListing.h"
#include "tests/app/testing/PulseSinks.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/app/testing/TestWindow.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace minutari::app {
namespace {

const QString probeName = QStringLiteral("app_window_probe");

// The listed windows among `ids`, front to back, once all of them are listed and viewable (and, when given,
// stacked as `frontToBack`: the window manager may take a moment to restack).
QList<X11Window> listedAmong(const QList<quint32>& ids, const QList<quint32>& frontToBack = {}) {
  QList<X11Window> found;
  const bool listed = test::waitFor([&] {
    found.clear();
    for (const X11Window& window : listX11Windows().value_or(QList<X11Window>())) {
      if (ids.contains(window.id) && window.onScreen) found.append(window);
    }
    if (found.size() != ids.size()) return false;
    if (frontToBack.isEmpty()) return true;
    QList<quint32> order;
    for (const X11Window& window : found) order.append(window.id);
    return order == frontToBack;
  });
  return listed ? found : QList<X11Window>();
}

template <class Item>
QList<quint32> idsAmong(const QList<Item>& items, const QList<quint32>& ids) {
  QList<quint32> found;
  for (const Item& item : items) {
    if (ids.contains(item.id)) found.append(item.id);
  }
  return found;
}

TEST(WindowListing, ListsRealWindowsInStackingOrder) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
  // Raised explicitly: windows of tests running beside ours may hold the focus.
  TestWindow back(QStringLiteral("Quarterly plan"), 640, 480, {QStringLiteral("--raise")});
  listedAmong({back.id()});
  TestWindow middle(QStringLiteral("Standup call"), 400, 300, {QStringLiteral("--raise")});
  listedAmong({back.id(), middle.id()}, {middle.id(), back.id()});
  TestWindow front(QStringLiteral("Ünnamed scratch"), 500, 400, {QStringLiteral("--no-pid"), QStringLiteral("--raise")});
  const QList<quint32> ids{back.id(), middle.id(), front.id()};

  const QList<X11Window> windows = listedAmong(ids, {front.id(), middle.id(), back.id()});
  ASSERT_EQ(idsAmong(windows, ids), (QList<quint32>{front.id(), middle.id(), back.id()}));
  EXPECT_EQ(windows[0].title, QStringLiteral("Ünnamed scratch"));
  EXPECT_EQ(windows[0].pid, front.pid()) << "the pid of a window without _NET_WM_PID comes from the X server";
  EXPECT_EQ(windows[0].pixels, QSize(500, 400));
  EXPECT_EQ(windows[2].pid, back.pid());
  EXPECT_EQ(windows[2].pixels, QSize(640, 480));

  const auto candidates = candidateWindows(probeName);
  ASSERT_TRUE(candidates) << candidates.error().toStdString();
  EXPECT_EQ(idsAmong(*candidates, ids), (QList<quint32>{middle.id(), front.id(), back.id()}));
  const auto all = allCandidateWindows([](qint64) { return std::nullopt; });
  ASSERT_TRUE(all) << all.error().toStdString();
  EXPECT_EQ(idsAmong(*all, ids), (QList<quint32>{front.id(), middle.id(), back.id()}));
  const auto other = candidateWindows(QStringLiteral("no-such-application"));
  ASSERT_TRUE(other);
  EXPECT_TRUE(idsAmong(*other, ids).isEmpty());
}

TEST(WindowListing, WithoutADisplayGivesAnError) {
  const QByteArray display = qgetenv("DISPLAY");
  qputenv("DISPLAY", ":4711");
  const auto windows = listX11Windows();
  const auto candidates = allCandidateWindows();
  qputenv("DISPLAY", display);
  ASSERT_FALSE(windows);
  EXPECT_TRUE(windows.error().contains(QStringLiteral(":4711"))) << windows.error().toStdString();
  EXPECT_FALSE(candidates);
}

}  // namespace
}  // namespace minutari::app
