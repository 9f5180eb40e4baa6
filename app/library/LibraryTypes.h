#pragma once

// The library's plain values: what the core reports about meetings, transcripts, folders, bookmarks and
// suggestions, copied out of the core's records so views and threads can hold them freely. Equality and
// hashing cover every field; relations between values go by identifier only.

#include "app/support/FilePath.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <variant>

namespace minutari::app {

struct Meeting {
  QString id;
  // Invalid where the stored start is no time a meeting can have.
  QDateTime startedAt;
  // Absent while the meeting has no end, or where its stored end is no time a meeting can have.
  std::optional<QDateTime> endedAt;
  // Negative where the core cannot know it (the stored times are impossible).
  int64_t durationSecs = 0;
  QString appName;
  QString appBundleID;
  QString title;
  FilePath micPath;
  // The echo-cancelled microphone track when there is one, else the microphone track.
  FilePath playbackMicPath;
  FilePath sysPath;
  QString status;
  QString error;
  // Empty when the meeting has no window video.
  FilePath windowPath;
  int64_t audioBytes = 0;
  int64_t videoBytes = 0;
  int64_t cacheBytes = 0;

  // The title, else the application's name, else "Recording".
  QString displayTitle() const;
  // "42s" under a minute, else minutes and seconds ("61:40"); hours are not split off. "Unknown length"
  // where the length is unknown.
  QString durationFormatted() const;

  bool operator==(const Meeting&) const = default;
};

struct Segment {
  int64_t id = 0;
  QString meetingID;
  int64_t startMs = 0;
  int64_t endMs = 0;
  // Empty when the line has no speaker.
  QString speaker;
  QString text;

  bool operator==(const Segment&) const = default;
};

struct Tag {
  int64_t id = 0;
  QString name;

  bool operator==(const Tag&) const = default;
};

// A node of one of the library's two folder trees; the kind keeps a meeting folder and a bookmark folder
// apart as types.
template <class Kind>
struct FolderNode {
  int64_t id = 0;
  QString name;
  // Absent at the top level.
  std::optional<int64_t> parentID;

  bool operator==(const FolderNode&) const = default;
};
using Folder = FolderNode<struct MeetingFolderKind>;
using BookmarkFolder = FolderNode<struct BookmarkFolderKind>;

struct Bookmark {
  int64_t id = 0;
  QString meetingID;
  // Absent once the segment no longer exists.
  std::optional<int64_t> segmentID;
  int64_t startMs = 0;
  // The marked characters of the segment's text (UTF-16 positions); both absent when no range was marked.
  std::optional<int64_t> charStart;
  std::optional<int64_t> charEnd;
  QString speaker;
  QString quote;
  QString note;
  // Absent when unfiled.
  std::optional<int64_t> folderID;
  QDateTime createdAt;
  QString meetingTitle;

  bool operator==(const Bookmark&) const = default;
};

// A bookmark about to be stored: the segment it marks and the quoted characters of that segment's row.
struct BookmarkDraft {
  QString meetingID;
  int64_t segmentID = 0;
  int64_t startMs = 0;
  // The quote's place in the segment's text (UTF-16 positions); both absent when the shown row does not
  // hold the segment's text as stored.
  std::optional<int64_t> charStart;
  std::optional<int64_t> charEnd;
  QString speaker;
  QString quote;

  bool operator==(const BookmarkDraft&) const = default;
};

struct ActionPoint {
  int64_t id = 0;
  QString meetingID;
  QString text;
  QString assignee;
  bool done = false;
  // Empty until the action point was exported as a reminder.
  QString reminderID;

  bool operator==(const ActionPoint&) const = default;
};

struct SpeakerSuggestion {
  int64_t id = 0;
  QString meetingID;
  QString oldLabel;
  QString suggestedName;
  float confidence = 0.0F;
  QString evidence;

  bool operator==(const SpeakerSuggestion&) const = default;
};

struct CategorySuggestion {
  int64_t id = 0;
  QString meetingID;
  // "tag" or "folder".
  QString kind;
  // Below 1 when a tag or folder of `targetName` is still to be created.
  int64_t targetID = 0;
  QString targetName;

  bool operator==(const CategorySuggestion&) const = default;
};

struct SpeakerCount {
  QString speaker;
  int64_t meetingCount = 0;

  bool operator==(const SpeakerCount&) const = default;
};

struct SearchHit {
  // The segment found.
  int64_t id = 0;
  QString meetingID;
  int64_t startMs = 0;
  int64_t endMs = 0;
  QString speaker;
  QString text;
  // A keyword hit's excerpt with each match between U+0002 and U+0003; a semantic hit's whole text.
  QString snippet;
  bool bySemantic = false;

  bool operator==(const SearchHit&) const = default;
};

// Stretches [start, end) of a text, in UTF-16 positions, where a search found what it was asked.
using TextMarks = QList<std::pair<int64_t, int64_t>>;
// The marks of a transcript, by segment id.
using TranscriptMarks = QHash<int64_t, TextMarks>;

struct SearchResultGroup {
  Meeting meeting;
  // Where the meeting's title holds the query; empty when it does not.
  TextMarks titleMarks;
  bool matchedTitle = false;
  bool matchedSummary = false;
  QStringList matchedSpeakers;
  QList<SearchHit> snippets;

  bool operator==(const SearchResultGroup&) const = default;
};

// What one meeting adds to the sidebar's counts.
struct MeetingCountShare {
  // Absent for a meeting the meeting counts leave out (one not finished); 0 when it is in no folder.
  std::optional<int64_t> folderID;
  QList<int64_t> tagIDs;
  QStringList speakers;
  // A folder per bookmark of the meeting, 0 for one in no folder.
  QList<int64_t> bookmarkFolderIDs;

  bool operator==(const MeetingCountShare&) const = default;
};

// A removal that can still be undone: what the lists and counts leave out until it is done for good. The
// folder sets hold the removed folder with all its subfolders.
struct HiddenItems {
  QList<Meeting> meetings;
  // One per hidden meeting.
  QList<MeetingCountShare> meetingCountShares;
  QSet<int64_t> folders;
  QSet<int64_t> bookmarkFolders;

  bool hidesMeeting(const QString& meetingID) const {
    return std::ranges::any_of(meetings, [&](const Meeting& meeting) { return meeting.id == meetingID; });
  }
  bool operator==(const HiddenItems&) const = default;
};

// What the library browser shows: meetings of a folder (with its subfolders), of a tag or of a speaker,
// all or unfiled meetings; or bookmarks of a folder, all or unfiled bookmarks.
class LibraryFilter {
 public:
  struct Folder {
    int64_t id = 0;
    bool operator==(const Folder&) const = default;
  };
  struct Tag {
    int64_t id = 0;
    bool operator==(const Tag&) const = default;
  };
  struct Speaker {
    QString name;
    bool operator==(const Speaker&) const = default;
  };
  struct BookmarkFolder {
    int64_t id = 0;
    bool operator==(const BookmarkFolder&) const = default;
  };
  struct All {
    bool operator==(const All&) const = default;
  };
  struct Unfiled {
    bool operator==(const Unfiled&) const = default;
  };
  struct AllBookmarks {
    bool operator==(const AllBookmarks&) const = default;
  };
  struct UnfiledBookmarks {
    bool operator==(const UnfiledBookmarks&) const = default;
  };
  using Case = std::variant<Folder, Tag, Speaker, BookmarkFolder, All, Unfiled, AllBookmarks, UnfiledBookmarks>;

  LibraryFilter() : case_(All{}) {}
  LibraryFilter(Case filterCase) : case_(std::move(filterCase)) {}

  static LibraryFilter folder(int64_t id) { return Case(Folder{id}); }
  static LibraryFilter tag(int64_t id) { return Case(Tag{id}); }
  static LibraryFilter speaker(QString name) { return Case(Speaker{std::move(name)}); }
  static LibraryFilter bookmarkFolder(int64_t id) { return Case(BookmarkFolder{id}); }
  static LibraryFilter all() { return Case(All{}); }
  static LibraryFilter unfiled() { return Case(Unfiled{}); }
  static LibraryFilter allBookmarks() { return Case(AllBookmarks{}); }
  static LibraryFilter unfiledBookmarks() { return Case(UnfiledBookmarks{}); }

  const Case& value() const { return case_; }
  template <class C>
  const C* as() const {
    return std::get_if<C>(&case_);
  }
  // Under these the browser lists bookmarks instead of meetings.
  bool isBookmarkFilter() const;

  bool operator==(const LibraryFilter&) const = default;

 private:
  Case case_;
};

// The bookmark list's order; the raw value is the core's order code.
enum class BookmarkSort : int {
  added = 0,        // newest bookmark first
  meetingDate = 1,  // newest meeting first, then by position in the meeting
  speaker = 2,      // by speaker, case-insensitive
  alpha = 3,        // by quote, case-insensitive
};
inline constexpr std::array allBookmarkSorts{BookmarkSort::added, BookmarkSort::meetingDate, BookmarkSort::speaker,
                                             BookmarkSort::alpha};
// None for any value outside 0 to 3.
std::optional<BookmarkSort> bookmarkSortFromRaw(int64_t raw);

// The kept failures of the steps whose results the speaker and category suggestions show, as the user reads
// them; each empty while its step has not failed since it last succeeded.
struct SuggestionFailures {
  QString speakerNaming;
  QString categorizing;
  QString videoNames;

  bool operator==(const SuggestionFailures&) const = default;
};

// A size on disk in kilobytes, megabytes or gigabytes (never bytes), decimal units.
QString formatByteCount(int64_t bytes);

size_t qHash(const Meeting& value, size_t seed = 0);
size_t qHash(const Segment& value, size_t seed = 0);
size_t qHash(const Tag& value, size_t seed = 0);
template <class Kind>
size_t qHash(const FolderNode<Kind>& value, size_t seed = 0) {
  return qHashMulti(seed, value.id, value.name, value.parentID.has_value(), value.parentID.value_or(0));
}
size_t qHash(const Bookmark& value, size_t seed = 0);
size_t qHash(const ActionPoint& value, size_t seed = 0);
size_t qHash(const SpeakerSuggestion& value, size_t seed = 0);
size_t qHash(const CategorySuggestion& value, size_t seed = 0);
size_t qHash(const SpeakerCount& value, size_t seed = 0);
size_t qHash(const SearchHit& value, size_t seed = 0);
size_t qHash(const SearchResultGroup& value, size_t seed = 0);
size_t qHash(const LibraryFilter& value, size_t seed = 0);

}  // namespace minutari::app
