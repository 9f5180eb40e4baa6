#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

// A file's size and modification time (links followed): what tells that a file looked at once has changed
// since, written anew or replaced by another, without reading it.
namespace minutari {

struct FileStamp {
  uint64_t size = 0;
  int64_t mtime_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

// None when the file cannot be looked at.
std::optional<FileStamp> file_stamp(const std::filesystem::path& file);

}  // namespace minutari
