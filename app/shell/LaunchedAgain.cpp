#include "app/shell/LaunchedAgain.h"

#include "app/support/Logging.h"

#include <QCryptographicHash>
#include <QLocalSocket>
#include <QStandardPaths>

namespace minutari::app {

namespace {

constexpr int answerWaitMs = 1000;

}  // namespace

LaunchedAgain::LaunchedAgain(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
      socket->disconnectFromServer();
      socket->deleteLater();
      Q_EMIT launched();
    }
  });
}

bool LaunchedAgain::handOverToRunningInstance() {
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(answerWaitMs)) return false;
  qCInfo(lcApplication) << "already running: handed over to the running instance";
  return true;
}

void LaunchedAgain::listen() {
  // What is left of an instance that did not end cleanly would refuse the name.
  QLocalServer::removeServer(name_);
  if (!server_.listen(name_))
    qCWarning(lcApplication).noquote() << QStringLiteral("cannot listen for later launches: %1").arg(server_.errorString());
}

void LaunchedAgain::stopListening() { server_.close(); }

QString LaunchedAgain::nameForThisUser() {
  const QByteArray folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toUtf8();
  return QStringLiteral("minutari-") +
         QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(16));
}

}  // namespace minutari::app
