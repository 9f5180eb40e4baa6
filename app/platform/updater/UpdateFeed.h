#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <expected>

namespace minutari::app {

// A release feed: one JSON object naming the newest version, the page that offers it and its notes,
// {"version": "1.4.0", "url": "https://…", "notes": "…"}.
struct Release {
  QString version;
  QUrl url;
  QString notes;
};

std::expected<Release, QString> parseReleaseFeed(const QByteArray& json);

// Whether `offered` is a later version than `running` ("1.10.0" is later than "1.9.2").
bool isNewer(const QString& offered, const QString& running);

}  // namespace minutari::app
