#include "app/platform/updater/UpdateFeed.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QVersionNumber>

namespace minutari::app {

std::expected<Release, QString> parseReleaseFeed(const QByteArray& json) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError) return std::unexpected(QStringLiteral("the feed is not JSON: ") + error.errorString());
  if (!document.isObject()) return std::unexpected(QStringLiteral("the feed is not a JSON object"));
  const QJsonObject feed = document.object();
  Release release{feed.value(QStringLiteral("version")).toString().trimmed(),
                  QUrl(feed.value(QStringLiteral("url")).toString(), QUrl::StrictMode),
                  feed.value(QStringLiteral("notes")).toString()};
  if (QVersionNumber::fromString(release.version).isNull())
    return std::unexpected(QStringLiteral("the feed names no version"));
  // Only a web page is ever opened from the feed.
  const QString scheme = release.url.scheme();
  if (!release.url.isValid() || (scheme != QStringLiteral("https") && scheme != QStringLiteral("http")))
    return std::unexpected(QStringLiteral("the feed names no web page"));
  return release;
}

bool isNewer(const QString& offered, const QString& running) {
  return QVersionNumber::compare(QVersionNumber::fromString(offered), QVersionNumber::fromString(running)) > 0;
}

}  // namespace minutari::app
