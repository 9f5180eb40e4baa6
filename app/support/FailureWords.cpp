#include "app/support/FailureWords.h"

#include <QRegularExpression>

namespace minutari::app::FailureWords {

namespace {

const QString connectionAdvice = QStringLiteral("Check your connection, then Retry.");

// The host a connection failure names, as curl writes it.
QString unreachableHost(const QString& chain) {
  static const QRegularExpression patterns[] = {
      QRegularExpression(QStringLiteral("Could not resolve host: ([^\\s:]+)")),
      QRegularExpression(QStringLiteral("Failed to connect to ([^\\s:]+) port")),
  };
  for (const QRegularExpression& pattern : patterns) {
    const QRegularExpressionMatch match = pattern.match(chain);
    if (match.hasMatch()) return match.captured(1);
  }
  return {};
}

}  // namespace

QString Plain::sentence(const QString& whatFailed) const {
  QString text = whatFailed + QStringLiteral(": ") + reason;
  if (advice.isEmpty()) return text;
  if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
  return text + QLatin1Char(' ') + advice;
}

Plain plain(const QString& chain) {
  if (const QString host = unreachableHost(chain); !host.isEmpty())
    return {QStringLiteral("no connection to ") + host, connectionAdvice};
  if (chain.contains(QStringLiteral("Timeout was reached")))
    return {QStringLiteral("the connection timed out"), connectionAdvice};
  if (chain.contains(QStringLiteral("Couldn't connect to server")))
    return {QStringLiteral("no connection to the server"), connectionAdvice};
  // The core names a download that arrived damaged in these words; what it was fetched for is the caller's.
  if (chain.contains(QStringLiteral("(its checksum does not match)")))
    return {QStringLiteral("the downloaded model was damaged (its checksum does not match)"), QStringLiteral("Retry.")};
  return {chain.trimmed(), {}};
}

}  // namespace minutari::app::FailureWords
