// The application tests' entry: the desktop session scripts/test started, one QApplication for the
// process, then GoogleTest. Without a platform named, widgets render offscreen; the tests that need X11
// name "xcb" themselves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The variables of the test services' desktop session (display, session bus), one "NAME=value" a line
// in the file MINUTARI_TEST_SESSION names; only the application's tests live in that session.
void joinTestSession() {
  const QByteArray path = qgetenv("MINUTARI_TEST_SESSION");
  QFile file(QString::fromLocal8Bit(path));
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return;
  for (const QByteArray& line : file.readAll().split('\n')) {
    const auto equals = line.indexOf('=');
    if (equals > 0) qputenv(line.left(equals).constData(), line.mid(equals + 1));
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  joinTestSession();
  // Libraries the tests record into, and the copies made of them, land in folders of the run's own, never
  // in the user's.
  const QTemporaryDir dataHome;
  if (dataHome.isValid()) qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
  const QTemporaryDir cacheHome;
  if (cacheHome.isValid()) qputenv("XDG_CACHE_HOME", cacheHome.path().toLocal8Bit());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
