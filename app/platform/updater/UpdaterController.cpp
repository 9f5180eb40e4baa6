#include "app/platform/updater/UpdaterController.h"

#include "app/support/Logging.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QNetworkReply>
#include <QPushButton>

namespace minutari::app {

namespace {

constexpr int timeoutMs = 15000;

void presentInMessageBox(const UpdaterController::Outcome& outcome) {
  QMessageBox box;
  box.setWindowTitle(QStringLiteral("Check for Updates"));
  box.setTextFormat(Qt::PlainText);
  if (std::holds_alternative<UpdaterController::UpToDate>(outcome)) {
    box.setText(QStringLiteral("Minutari is up to date."));
    box.setInformativeText(QStringLiteral("Version %1 is the newest version.").arg(QApplication::applicationVersion()));
    box.exec();
    return;
  }
  if (const auto* failed = std::get_if<UpdaterController::Failed>(&outcome)) {
    box.setIcon(QMessageBox::Warning);
    box.setText(QStringLiteral("Couldn't check for updates"));
    box.setInformativeText(failed->message);
    box.exec();
    return;
  }
  const auto& release = std::get<Release>(outcome);
  box.setText(QStringLiteral("Minutari %1 is available.").arg(release.version));
  box.setInformativeText(release.notes);
  auto* open = box.addButton(QStringLiteral("Open Download Page"), QMessageBox::AcceptRole);
  box.addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
  box.setDefaultButton(open);
  box.exec();
  if (box.clickedButton() == open) QDesktopServices::openUrl(release.url);
}

}  // namespace

UpdaterController& UpdaterController::shared() {
  static auto* controller = new UpdaterController(QApplication::applicationVersion(), presentInMessageBox, qApp);
  return *controller;
}

UpdaterController::UpdaterController(QString runningVersion, Presenter presenter, QObject* parent)
    : QObject(parent), runningVersion_(std::move(runningVersion)), presenter_(std::move(presenter)) {}

QUrl UpdaterController::feedAddress() {
  const QString configured = qEnvironmentVariable("MINUTARI_UPDATE_FEED", QStringLiteral(MINUTARI_UPDATE_FEED_URL));
  return QUrl(configured);
}

bool UpdaterController::hasFeed() {
  const QUrl feed = feedAddress();
  return !feed.isEmpty() && feed.isValid();
}

void UpdaterController::checkForUpdates() {
  if (checking_) return;
  const QUrl feed = feedAddress();
  if (!hasFeed()) {
    finish(Failed{QStringLiteral("This build has no update feed.")});
    return;
  }
  checking_ = true;
  QNetworkRequest request(feed);
  request.setTransferTimeout(timeoutMs);
  QNetworkReply* reply = network_.get(request);
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    reply->deleteLater();
    checking_ = false;
    if (reply->error() != QNetworkReply::NoError) {
      finish(Failed{reply->errorString()});
      return;
    }
    const auto release = parseReleaseFeed(reply->readAll());
    if (!release) {
      finish(Failed{release.error()});
      return;
    }
    if (isNewer(release->version, runningVersion_)) finish(*release);
    else finish(UpToDate{});
  });
}

void UpdaterController::finish(const Outcome& outcome) {
  if (const auto* failed = std::get_if<Failed>(&outcome))
    qCWarning(lcApplication).noquote() << QStringLiteral("update check failed: %1").arg(failed->message);
  Q_EMIT checked(outcome);
  if (presenter_) presenter_(outcome);
}

}  // namespace minutari::app
