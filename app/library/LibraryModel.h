#pragma once

// The library window's model: the meeting list and its selection, the sidebar, the search and the selected
// meeting, each its own part with its published values, and the edits that change more than one of them.
// It lives on the GUI thread. Lists, counts and single parts read again after an edit are read at once;
// a whole meeting (a selection) and the semantic search are read on the pool and applied only while the
// state they were started for still holds.

#include <QHash>
#include <QObject>
#include <type_traits>

#include "app/library/LibraryCatalog.h"
#include "app/library/MeetingList.h"
#include "app/library/MeetingLookup.h"
#include "app/library/MeetingSearch.h"
#include "app/library/SelectedMeeting.h"

namespace minutari::app {

class LibraryModel : public QObject {
  Q_OBJECT

 public:
  explicit LibraryModel(QObject* parent = nullptr);
  ~LibraryModel() override;

  MeetingList& list() { return list_; }
  const MeetingList& list() const { return list_; }
  LibraryCatalog& catalog() { return catalog_; }
  const LibraryCatalog& catalog() const { return catalog_; }
  MeetingSearch& search() { return search_; }
  const MeetingSearch& search() const { return search_; }
  SelectedMeeting& selected() { return selected_; }
  const SelectedMeeting& selected() const { return selected_; }

  // Runs `react` in `receiver` whenever one of `changes` fires, each a change signal of one of the parts.
  template <class Receiver, class React, class... Parts>
  void connectChanges(Receiver* receiver, React react, void (Parts::*... changes)()) {
    (QObject::connect(&part<Parts>(), changes, receiver, react), ...);
  }

  // A library that cannot be written refuses every deletion and rename at once, before anything shows it done,
  // rather than failing once the core is asked. True when it refuses this one (`editRefused` says why); the
  // core is asked anew each time.
  bool refusesEdit(const QString& whatFailed);

  // A search of the meetings that found nothing: the list says so and no meeting is shown beside it.
  bool searchFoundNothing() const;

  // Calls that replace a published list take their argument by value where they still read it afterwards:
  // callers hand in elements of those very lists (the selected meeting's identifier, a listed folder).

  // Meeting list and selection.
  void refreshMeetings();
  void selectMeeting(QString meetingID);
  // The listed meeting, else one of the search results, else one opened from a bookmark; no core call.
  std::optional<Meeting> meeting(const QString& meetingID) const;
  // A refused deletion changes nothing.
  // Each removal answers the reason the core refused it with, empty when it is done: a refusal is logged, and
  // handed back for the user to read.
  QString deleteMeeting(QString meetingID);
  // Keeps a removal that can still be undone out of every list; the core still holds the items.
  void setHidden(HiddenItems hidden);
  // Stores the title exactly as given. Once stored, the meeting shows it wherever the model holds it: the
  // list, the search results and the meetings opened from bookmarks. A refused rename changes nothing.
  void renameMeeting(QString meetingID, QString title);
  void deleteFailedMeetings();

  // Bookmarks.
  // Stores the draft in the folder (none: unfiled) and remembers the folder for the next bookmark; the
  // sidebar's counts, the meeting's bookmarks and a shown bookmark list follow. A refused one changes nothing.
  void addBookmark(const BookmarkDraft& draft, std::optional<int64_t> folderID);
  void openBookmark(Bookmark bookmark);
  void moveBookmark(int64_t bookmarkID, std::optional<int64_t> folderID);
  void deleteBookmark(const Bookmark& bookmark);

  // Folder edits that change what the list shows.
  // True when the folder moved.
  bool moveFolder(const Folder& folder, std::optional<int64_t> parentID);
  QString deleteFolder(Folder folder);
  QString deleteBookmarkFolder(BookmarkFolder folder);

  // Edits of the selected meeting that the sidebar counts.
  // Each edits the selected meeting's tags; the sidebar's tags and counts follow at once.
  bool addTag(const QString& name);
  void removeTag(const Tag& tag);
  void renameSpeaker(const QString& meetingID, const QString& from, const QString& to);
  void acceptCategorySuggestion(CategorySuggestion suggestion);
  void acceptAllCategorySuggestions();

 Q_SIGNALS:
  // `whatFailed` is "The folder “Plans” was not deleted"; `reason` why the library cannot be written.
  void editRefused(const QString& whatFailed, const QString& reason);

 private:
  template <class Part>
  Part& part() {
    if constexpr (std::is_same_v<Part, MeetingList>)
      return list_;
    else if constexpr (std::is_same_v<Part, LibraryCatalog>)
      return catalog_;
    else if constexpr (std::is_same_v<Part, MeetingSearch>)
      return search_;
    else
      return selected_;
  }
  // Leaves a folder filter whose folder is no longer listed for the meetings or bookmarks it belongs to.
  void leaveUnlistedFolderFilter();
  void leaveUnlistedBookmarkFolderFilter();
  void refreshAfterTagChange(const QString& meetingID);
  void reloadAfterCategoriesAccepted(const QString& meetingID, bool tags, bool folders);

  HiddenItems hidden_;
  MeetingList list_;
  LibraryCatalog catalog_;
  MeetingSearch search_;
  SelectedMeeting selected_;
  // Meetings opened from a bookmark that the list does not hold; kept for the rest of the run.
  QHash<QString, Meeting> meetingCache_;
};

// The model's `meeting`, for the views that read the selected meeting's record beside the parts they take.
MeetingLookup meetingLookup(const LibraryModel& model);

}  // namespace minutari::app
