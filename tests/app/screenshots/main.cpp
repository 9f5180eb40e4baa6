// Renders the application's windows offscreen over the stand-in core into PNG files, so a change to a view
// can be looked at:   minutari_screenshots OUTPUT_FOLDER [NAME_PART]
#include "tests/app/screenshots/Screenshots.h"
#include "tests/app/support/Wait.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: minutari_screenshots OUTPUT_FOLDER [NAME_PART]\n");
    return 2;
  }
  const QDir output(QString::fromLocal8Bit(argv[1]));
  const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
  QDir().mkpath(output.path());
  int failures = 0;
  for (const auto& screenshot : minutari::app::allScreenshots()) {
    const QString name = QString::fromUtf8(screenshot.name);
    if (!only.isEmpty() && !name.contains(only)) continue;
    minutari::fake::FakeCore core;
    const minutari::app::Scene scene = screenshot.render(core);
    scene.widget->show();
    // Queued refreshes and work handed to the pool have come back.
    if (scene.ready && !minutari::test::waitFor(scene.ready)) std::fprintf(stderr, "%s: never ready\n", qPrintable(name));
    if (!scene.holdsWork) minutari::test::settleWork();
    minutari::test::settleEvents();
    const QString path = output.filePath(name + QStringLiteral(".png"));
    if (!scene.widget->grab().save(path)) {
      std::fprintf(stderr, "could not write %s\n", qPrintable(path));
      ++failures;
      continue;
    }
    std::printf("%s\n", qPrintable(path));
    scene.widget->hide();
  }
  return failures == 0 ? 0 : 1;
}
