#include "app/library/BundleName.h"

#include <algorithm>

namespace minutari::app {

QString defaultBundleName(const QStringList& ids, const QList<Meeting>& listed) {
  const auto meeting = ids.size() == 1 ? std::ranges::find(listed, ids.first(), &Meeting::id) : listed.end();
  if (meeting == listed.end()) return QStringLiteral("Meetings (%1).mnut").arg(ids.size());
  QString name = meeting->displayTitle();
  for (QChar& character : name) {
    if (character == u'/' || character == u'\\' || character == u':') {
      character = u'-';
    } else if (character.category() == QChar::Other_Control) {
      // Titles written by a language model may hold line breaks.
      character = u' ';
    }
  }
  name = name.trimmed();
  if (name.isEmpty()) name = QStringLiteral("Meeting");
  return name + QStringLiteral(".mnut");
}

}  // namespace minutari::app
