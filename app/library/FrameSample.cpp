#include "app/library/FrameSample.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace minutari::app {

QByteArray frameSampleDocument(const QList<FrameSample>& samples) {
  QJsonArray document;
  for (const FrameSample& sample : samples) {
    QJsonArray tiles;
    for (const Tile& tile : sample.tiles) {
      tiles.append(QJsonObject{{QStringLiteral("name"), tile.name}, {QStringLiteral("cx"), tile.cx}, {QStringLiteral("cy"), tile.cy}});
    }
    document.append(QJsonObject{{QStringLiteral("t"), sample.t},
                                {QStringLiteral("active_cx"), sample.activeCx},
                                {QStringLiteral("active_cy"), sample.activeCy},
                                {QStringLiteral("accent_pm"), sample.accentPm},
                                {QStringLiteral("tiles"), tiles}});
  }
  return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

}  // namespace minutari::app
