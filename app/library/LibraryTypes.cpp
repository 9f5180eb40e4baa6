#include "app/library/LibraryTypes.h"

#include "app/support/DateTexts.h"

#include <QLocale>

namespace minutari::app {

namespace {

// An absent value hashes apart from every present one.
template <class T>
size_t hashOptional(const std::optional<T>& value, size_t seed) {
  return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

}  // namespace

QString Meeting::displayTitle() const {
  if (!title.isEmpty()) return title;
  if (!appName.isEmpty()) return appName;
  return QStringLiteral("Recording");
}

QString Meeting::durationFormatted() const {
  if (durationSecs < 0) return QStringLiteral("Unknown length");
  if (durationSecs < 60) return QStringLiteral("%1s").arg(durationSecs);
  return minutesAndSeconds(durationSecs);
}

bool LibraryFilter::isBookmarkFilter() const {
  return as<BookmarkFolder>() != nullptr || as<AllBookmarks>() != nullptr || as<UnfiledBookmarks>() != nullptr;
}

std::optional<BookmarkSort> bookmarkSortFromRaw(int64_t raw) {
  for (const BookmarkSort sort : allBookmarkSorts) {
    if (static_cast<int64_t>(sort) == raw) return sort;
  }
  return std::nullopt;
}

QString formatByteCount(int64_t bytes) {
  struct Unit {
    double size;
    const char* name;
    int decimals;
  };
  static constexpr std::array units{Unit{1e3, "kB", 0}, Unit{1e6, "MB", 1}, Unit{1e9, "GB", 2}};
  const auto value = static_cast<double>(bytes);
  auto unit = units.front();
  for (const Unit& larger : units) {
    if (value >= larger.size) unit = larger;
  }
  return QStringLiteral("%1 %2").arg(QLocale().toString(value / unit.size, 'f', unit.decimals),
                                     QLatin1String(unit.name));
}

size_t qHash(const Meeting& value, size_t seed) {
  seed = hashOptional(value.endedAt, seed);
  return qHashMulti(seed, value.id, value.startedAt, value.durationSecs, value.appName, value.appBundleID, value.title,
                    value.micPath, value.playbackMicPath, value.sysPath, value.status, value.error, value.windowPath,
                    value.audioBytes, value.videoBytes, value.cacheBytes);
}

size_t qHash(const Segment& value, size_t seed) {
  return qHashMulti(seed, value.id, value.meetingID, value.startMs, value.endMs, value.speaker, value.text);
}

size_t qHash(const Tag& value, size_t seed) { return qHashMulti(seed, value.id, value.name); }

size_t qHash(const Bookmark& value, size_t seed) {
  for (const auto& optional : {value.segmentID, value.charStart, value.charEnd, value.folderID}) {
    seed = hashOptional(optional, seed);
  }
  return qHashMulti(seed, value.id, value.meetingID, value.startMs, value.speaker, value.quote, value.note,
                    value.createdAt, value.meetingTitle);
}

size_t qHash(const ActionPoint& value, size_t seed) {
  return qHashMulti(seed, value.id, value.meetingID, value.text, value.assignee, value.done, value.reminderID);
}

size_t qHash(const SpeakerSuggestion& value, size_t seed) {
  return qHashMulti(seed, value.id, value.meetingID, value.oldLabel, value.suggestedName, value.confidence,
                    value.evidence);
}

size_t qHash(const CategorySuggestion& value, size_t seed) {
  return qHashMulti(seed, value.id, value.meetingID, value.kind, value.targetID, value.targetName);
}

size_t qHash(const SpeakerCount& value, size_t seed) { return qHashMulti(seed, value.speaker, value.meetingCount); }

size_t qHash(const SearchHit& value, size_t seed) {
  return qHashMulti(seed, value.id, value.meetingID, value.startMs, value.endMs, value.speaker, value.text,
                    value.snippet, value.bySemantic);
}

size_t qHash(const SearchResultGroup& value, size_t seed) {
  return qHashMulti(seed, value.meeting, value.titleMarks, value.matchedTitle, value.matchedSummary, value.matchedSpeakers,
                    value.snippets);
}

size_t qHash(const LibraryFilter& value, size_t seed) {
  seed = qHashMulti(seed, value.value().index());
  return std::visit(
      [seed](const auto& filterCase) -> size_t {
        using Case = std::decay_t<decltype(filterCase)>;
        if constexpr (requires { filterCase.id; }) {
          return qHashMulti(seed, filterCase.id);
        } else if constexpr (std::is_same_v<Case, LibraryFilter::Speaker>) {
          return qHashMulti(seed, filterCase.name);
        } else {
          return seed;
        }
      },
      value.value());
}

}  // namespace minutari::app
