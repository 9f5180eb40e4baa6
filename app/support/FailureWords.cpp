#include "app/support/FailureWords.h"

#include <QJsonDocument>
#include <QJsonObject>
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

// What a JSON error body says in words: OpenAI-style {"error": {"message": …}}, {"error": "…"} or
// {"message": …}; empty for any other body.
QString messageOf(const QString& body) {
  const QJsonObject reply = QJsonDocument::fromJson(body.toUtf8()).object();
  const QJsonValue error = reply.value(QStringLiteral("error"));
  for (const QJsonValue& said : {error.toObject().value(QStringLiteral("message")), error,
                                 reply.value(QStringLiteral("message")), reply.value(QStringLiteral("detail"))}) {
    if (said.isString() && !said.toString().trimmed().isEmpty()) return said.toString().trimmed();
  }
  return {};
}

// A refused request's error ends in the server's whole body after its status; a JSON body is cut to the
// message it carries.
QString withBodyInWords(const QString& chain) {
  static const QRegularExpression status(QStringLiteral("HTTP \\d{3}[^:]*: "));
  const QRegularExpressionMatch match = status.match(chain);
  if (!match.hasMatch()) return chain;
  const QString message = messageOf(chain.mid(match.capturedEnd()));
  return message.isEmpty() ? chain : chain.left(match.capturedEnd()) + message;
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
  return {withBodyInWords(chain.trimmed()), {}};
}

}  // namespace minutari::app::FailureWords
