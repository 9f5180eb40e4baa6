#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

// A file's size and modification time: what tells that a file checked once has changed since.
namespace minutari::models {

struct FileStamp {
  uint64_t size = 0;
  int64_t mtime_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

// None when the file cannot be looked at.
std::optional<FileStamp> stamp_of(const std::filesystem::path& file);

}  // namespace minutari::models
