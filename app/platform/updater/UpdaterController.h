#pragma once

#include "app/platform/updater/UpdateFeed.h"

#include <QNetworkAccessManager>
#include <QObject>

#include <functional>
#include <variant>

namespace minutari::app {

// Checks the release feed when the user asks and offers the new version's page. The feed's address is
// MINUTARI_UPDATE_FEED, else the one the build was configured with.
class UpdaterController : public QObject {
  Q_OBJECT

 public:
  struct UpToDate {};
  struct Failed {
    QString message;
  };
  using Outcome = std::variant<UpToDate, Release, Failed>;
  // Shows an outcome to the user; the default opens a message box.
  using Presenter = std::function<void(const Outcome&)>;

  static UpdaterController& shared();

  UpdaterController(QString runningVersion, Presenter presenter, QObject* parent = nullptr);

  static QUrl feedAddress();
  // A build without a feed offers no update check at all.
  static bool hasFeed();
  void checkForUpdates();

 Q_SIGNALS:
  void checked(const minutari::app::UpdaterController::Outcome& outcome);

 private:
  void finish(const Outcome& outcome);

  QString runningVersion_;
  Presenter presenter_;
  QNetworkAccessManager network_;
  bool checking_ = false;
};

}  // namespace minutari::app
