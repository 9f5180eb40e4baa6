// Windows shown with the application-wide fitting installed: larger than the screen or past its edge, they
// open whole inside its free area; a popup keeps its own place, and so do a window outside the window
// manager's care and a window the user moves later.
#include "app/support/WindowsOnScreen.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

namespace minutari::app {
namespace {

TEST(WindowsOnScreen, AWindowOpensWithinTheScreensFreeArea) {
  keepShownWindowsOnScreen();
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    QRect asked;
  };
  const Case cases[] = {
      {"larger window", [] { return std::make_unique<QWidget>(); }, QRect(QPoint(), available.size() + QSize(600, 400))},
      {"larger with a larger minimum", [&available] {
         auto window = std::make_unique<QWidget>();
         window->setMinimumSize(available.size() + QSize(10, 10));
         return window;
       }, QRect(QPoint(), available.size() + QSize(10, 10))},
      {"dialog past the edge", [] { return std::make_unique<QDialog>(); },
       QRect(available.bottomRight() - QPoint(100, 100), QSize(400, 300))},
      {"tool window", [] { return std::make_unique<QWidget>(nullptr, Qt::Tool); }, QRect(available.topLeft() - QPoint(50, 50), QSize(300, 200))},
  };
  for (const Case& c : cases) {
    const auto window = c.make();
    window->setGeometry(c.asked);
    window->show();
    EXPECT_TRUE(available.contains(window->frameGeometry())) << c.name;
    const QMargins frame = window->windowHandle()->frameMargins();
    EXPECT_EQ(window->size(), c.asked.size().boundedTo(available.marginsRemoved(frame).size())) << c.name;
  }
}

TEST(WindowsOnScreen, APopupAndAWindowMovedAfterItOpenedKeepTheirPlaces) {
  keepShownWindowsOnScreen();
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  QWidget popup(nullptr, Qt::Popup);
  popup.setGeometry(available.right() - 10, available.top(), 100, 100);
  popup.show();
  EXPECT_EQ(popup.x(), available.right() - 10);
  popup.close();

  // As the tray item's window is, which the tray holds and places.
  QWidget embedded(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
  embedded.setGeometry(QRect(available.bottomRight() + QPoint(5, 5), QSize(22, 22)));
  embedded.show();
  EXPECT_EQ(embedded.pos(), available.bottomRight() + QPoint(5, 5));
  embedded.close();

  QWidget window;
  window.resize(300, 200);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.move(available.right() - 100, available.top());
  EXPECT_EQ(window.x(), available.right() - 100);
}

}  // namespace
}  // namespace minutari::app
