#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Records of the library's small catalogues: the detection list, tags and the folder trees.
namespace minutari::db {

// One conferencing application the meeting detector knows, keyed by bundle identifier.
struct MeetingAppRow {
  std::string bundle_id;
  std::string name;
  bool auto_record = false;
  bool enabled = false;

  bool operator==(const MeetingAppRow&) const = default;
};

struct TagRow {
  int64_t id = 0;
  std::string name;

  bool operator==(const TagRow&) const = default;
};

// The number of "done" meetings carrying a tag.
struct TagCount {
  int64_t tag_id = 0;
  int64_t count = 0;

  bool operator==(const TagCount&) const = default;
};

// One folder of either tree (meetings or bookmarks); no parent means the top level.
struct FolderRow {
  int64_t id = 0;
  std::string name;
  std::optional<int64_t> parent_id;

  bool operator==(const FolderRow&) const = default;
};

// The number of items filed directly in a folder; no folder id stands for the unfiled items.
struct FolderCount {
  std::optional<int64_t> folder_id;
  int64_t count = 0;

  bool operator==(const FolderCount&) const = default;
};

}  // namespace minutari::db
