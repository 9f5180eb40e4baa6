#pragma once

// The stand-in core scripted as a small library: meeting folders, filed meetings and bookmarks that the
// core's calls read and change.

#include "tests/app/fake_core/FakeCore.h"

#include <map>
#include <string>
#include <vector>

namespace minutari::app::test {

// Folders, filings and bookmarks held by the test; the core's calls read and change them.
class ScriptedLibrary {
 public:
  explicit ScriptedLibrary(fake::FakeCore& core);

  void addMeeting(const char* id, const char* title, int64_t folderID = 0, const char* status = "done");
  void addFolder(int64_t id, const char* name, int64_t parentID = 0);
  void addBookmark(BookmarkFfi bookmark);

  std::vector<FolderFfi> folders;
  std::map<std::string, int64_t> filed;
  std::vector<BookmarkFfi> bookmarks;
  std::vector<BookmarkFolderFfi> bookmarkFolders;
  std::vector<std::pair<std::string, int64_t>> meetingMoves;
  std::vector<std::pair<int64_t, int64_t>> bookmarkMoves;
  std::vector<std::pair<std::string, std::string>> renames;

 private:
  bool isDescendant(int64_t folderID, int64_t of) const;
  fake::FakeCore& core_;
};

}  // namespace minutari::app::test
