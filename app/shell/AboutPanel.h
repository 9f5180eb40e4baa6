#pragma once

#include <QDialog>
#include <QString>

class QLabel;

namespace minutari::app {

// What the About panel says; the version and build are the ones the build was given.
struct AboutInfo {
  QString name;
  QString version;
  QString build;
  QString credits;

  // "0.0.0" and "build 0" stand for what the build did not give.
  static AboutInfo of(const QString& version, const QString& build);
  static AboutInfo ofThisBuild();
};

class AboutPanel : public QDialog {
 public:
  explicit AboutPanel(const AboutInfo& info, QWidget* parent = nullptr);

  // The one panel, brought to the front.
  static void showShared();

  QLabel* versionLine() const { return version_; }
  QLabel* credits() const { return credits_; }

 private:
  QLabel* version_;
  QLabel* credits_;
};

}  // namespace minutari::app
