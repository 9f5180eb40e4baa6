#include "app/window_capture/WindowChoiceMemory.h"

#include "app/support/UserDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace minutari::app::WindowChoiceMemory {

namespace {

const QString key = QStringLiteral("windowCapture.rememberedTitles");

// The stored map, or an empty one when it is absent or is not an object of title lists.
QJsonObject load(const UserDefaults& defaults) {
  const QJsonDocument document = QJsonDocument::fromJson(defaults.value(key).toByteArray());
  if (!document.isObject()) return {};
  const QJsonObject map = document.object();
  for (const QJsonValue& titles : map) {
    if (!titles.isArray()) return {};
    const QJsonArray list = titles.toArray();
    if (!std::ranges::all_of(list, [](const QJsonValue& title) { return title.isString(); })) return {};
  }
  return map;
}

QStringList titlesOf(const QJsonObject& map, const QString& ownerID) {
  QStringList titles;
  for (const QJsonValue& title : map.value(ownerID).toArray()) titles.append(title.toString());
  return titles;
}

}  // namespace

std::optional<WindowCandidate> match(const QList<WindowCandidate>& candidates, const QString& ownerID,
                                     const UserDefaults& defaults) {
  const QStringList titles = titlesOf(load(defaults), ownerID);
  if (titles.isEmpty()) return std::nullopt;
  QSet<QString> lowered;
  for (const QString& title : titles) lowered.insert(title.toLower());
  for (const WindowCandidate& candidate : candidates) {
    if (!candidate.title.isEmpty() && lowered.contains(candidate.title.toLower())) return candidate;
  }
  return std::nullopt;
}

void remember(const QString& title, const QString& ownerID, UserDefaults& defaults) {
  const QString trimmed = title.trimmed();
  if (trimmed.isEmpty()) return;
  QJsonObject map = load(defaults);
  QStringList titles = titlesOf(map, ownerID);
  if (titles.contains(trimmed, Qt::CaseInsensitive)) return;
  titles.append(trimmed);
  map.insert(ownerID, QJsonArray::fromStringList(titles));
  defaults.setValue(key, QJsonDocument(map).toJson(QJsonDocument::Compact));
}

}  // namespace minutari::app::WindowChoiceMemory
