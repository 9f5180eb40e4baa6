#pragma once

#include "tests/app/testing/OwnedProcess.h"

#include <QString>
#include <QStringList>

namespace minutari::app {

// A real X11 window of a known title and size, in a process of its own, for as long as the object lives.
class TestWindow {
 public:
  TestWindow(const QString& title, int width, int height, const QStringList& options = {});
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  quint32 id() const { return id_; }
  qint64 pid() const { return process_.processId(); }
  // Ends the window's process, which destroys the window.
  void close();

 private:
  minutari::test::OwnedProcess process_;
  quint32 id_ = 0;
};

}  // namespace minutari::app
