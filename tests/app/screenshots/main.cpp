// Renders the application's windows offscreen over the stand-in core into PNG files, so a change to a view
// can be looked at:   minutari_screenshots OUTPUT_FOLDER [NAME_PART]
#include "tests/app/screenshots/Screenshots.h"
#include "tests/app/testing/Wait.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The offscreen screen, a common laptop's 1280x800 unless MINUTARI_SCREENSHOT_SCREEN names another ("1024x600"),
// so that windows are placed on the screen size they are looked at for.
QString screenConfiguration(const QTemporaryDir& folder) {
  const QString size = qEnvironmentVariable("MINUTARI_SCREENSHOT_SCREEN", QStringLiteral("1280x800"));
  const QStringList sides = size.split(QLatin1Char('x'));
  QFile file(QDir(folder.path()).filePath(QStringLiteral("screen.json")));
  if (sides.size() != 2 || !file.open(QIODevice::WriteOnly)) return {};
  file.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, "height": %2,
                                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                 .arg(sides[0].toInt())
                 .arg(sides[1].toInt())
                 .toUtf8());
  return file.fileName();
}

}  // namespace

int main(int argc, char** argv) {
  // Whatever the windows store or cache goes to a folder of the run's own.
  const QTemporaryDir home;
  qputenv("XDG_DATA_HOME", QDir(home.path()).filePath(QStringLiteral("data")).toLocal8Bit());
  qputenv("XDG_CACHE_HOME", QDir(home.path()).filePath(QStringLiteral("cache")).toLocal8Bit());
  const QString screen = screenConfiguration(home);
  qputenv("QT_QPA_PLATFORM", screen.isEmpty() ? QByteArray("offscreen")
                                              : QStringLiteral("offscreen:configfile=%1").arg(screen).toLocal8Bit());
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
