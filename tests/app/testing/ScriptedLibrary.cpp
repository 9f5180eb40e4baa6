#include "tests/app/testing/ScriptedLibrary.h"

#include <algorithm>
#include <iterator>

namespace minutari::app::test {

ScriptedLibrary::ScriptedLibrary(fake::FakeCore& core) : core_(core) {
  auto& h = core.handlers();
  h.library_list_folders = [this] { return folders; };
  h.library_list_bookmark_folders = [this] { return bookmarkFolders; };
  h.library_meetings_in_folder = [this](int64_t folderID, int64_t) {
    std::vector<MeetingFfi> listed;
    for (const auto& [id, folder] : filed) {
      if (folder == folderID || (folderID != 0 && isDescendant(folder, folderID))) {
        if (auto meeting = core_.meeting(id)) listed.push_back(*meeting);
      }
    }
    return listed;
  };
  h.library_folder_counts = [this] {
    std::map<int64_t, int64_t> counts;
    for (const auto& [id, folder] : filed) ++counts[folder];
    std::vector<FolderCountFfi> rows;
    for (const auto& [folder, count] : counts) rows.push_back({folder, count});
    return rows;
  };
  h.library_meeting_folder_id = [this](const std::string& id) {
    const auto found = filed.find(id);
    return found == filed.end() ? int64_t{0} : found->second;
  };
  h.library_move_meeting_to_folder = [this](const std::string& id, int64_t folderID) {
    meetingMoves.emplace_back(id, folderID);
    if (!core_.meeting(id)) return CoreResult{"no such meeting", false};
    filed[id] = folderID;
    return CoreResult{"", true};
  };
  h.library_create_folder = [this](const std::string& name, int64_t parentID) {
    if (name == "refused") return CoreResult{"a folder of that name exists", false};
    const int64_t id = folders.empty() ? 1 : folders.back().id + 1;
    folders.push_back({id, name, parentID});
    return CoreResult{"", true};
  };
  h.library_move_folder = [this](int64_t folderID, int64_t parentID) {
    if (parentID == folderID) return CoreResult{"cannot move a folder into itself", false};
    if (isDescendant(parentID, folderID)) return CoreResult{"cannot move a folder into its own descendant", false};
    for (FolderFfi& folder : folders) {
      if (folder.id == folderID) folder.parent_id = parentID;
    }
    return CoreResult{"", true};
  };
  h.library_delete_folder = [this](int64_t folderID) {
    std::erase_if(folders, [&](const FolderFfi& folder) { return folder.id == folderID || isDescendant(folder.id, folderID); });
    return CoreResult{"", true};
  };
  h.library_rename_meeting = [this](const std::string& id, const std::string& title) {
    renames.emplace_back(id, title);
    return CoreResult{"", true};
  };
  h.library_list_bookmarks = [this](int64_t folderFilter, int64_t) {
    std::vector<BookmarkFfi> listed;
    for (const BookmarkFfi& bookmark : bookmarks) {
      if (folderFilter == -1 || (folderFilter == -2 && bookmark.folder_id == 0) || bookmark.folder_id == folderFilter) {
        listed.push_back(bookmark);
      }
    }
    return listed;
  };
  h.library_list_bookmarks_for_meeting = [this](const std::string& id) {
    std::vector<BookmarkFfi> listed;
    std::ranges::copy_if(bookmarks, std::back_inserter(listed), [&](const BookmarkFfi& b) { return b.meeting_id == id; });
    return listed;
  };
  h.library_move_bookmark = [this](int64_t id, int64_t folderID) {
    bookmarkMoves.emplace_back(id, folderID);
    return CoreResult{"", true};
  };
}

bool ScriptedLibrary::isDescendant(int64_t folderID, int64_t of) const {
  for (int hops = 0; hops < 64 && folderID != 0; ++hops) {
    const auto folder = std::ranges::find(folders, folderID, &FolderFfi::id);
    if (folder == folders.end()) return false;
    folderID = folder->parent_id;
    if (folderID == of) return true;
  }
  return false;
}

void ScriptedLibrary::addMeeting(const char* id, const char* title, int64_t folderID, const char* status) {
  MeetingFfi meeting;
  meeting.id = id;
  meeting.title = title;
  meeting.status = status;
  meeting.started_at = 1767225600;
  meeting.ended_at = meeting.started_at + 125 * 60 + 5;
  core_.addMeeting(meeting);
  filed[id] = folderID;
}

void ScriptedLibrary::addFolder(int64_t id, const char* name, int64_t parentID) { folders.push_back({id, name, parentID}); }

void ScriptedLibrary::addBookmark(BookmarkFfi bookmark) { bookmarks.push_back(std::move(bookmark)); }

}  // namespace minutari::app::test
