#include "tests/app/testing/TestWindow.h"

namespace minutari::app {

TestWindow::TestWindow(const QString& title, int width, int height, const QStringList& options) {
  process_.start(QStringLiteral(MINUTARI_WINDOW_PROBE),
                 QStringList{title, QString::number(width), QString::number(height)} + options);
  if (process_.waitForReadyRead(10000)) id_ = process_.readLine().trimmed().toUInt();
}

TestWindow::~TestWindow() { close(); }

void TestWindow::close() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.kill();
  process_.waitForFinished(5000);
}

}  // namespace minutari::app
