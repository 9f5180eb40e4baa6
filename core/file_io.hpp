#pragma once

#include "core/error.hpp"

#include <filesystem>
#include <string>
#include <string_view>

// Whole-file reads and crash-safe whole-file writes for the small files the core keeps for the user.
namespace minutari::file_io {

// The file's bytes. Errors carry the system's message alone; callers add what they were doing.
Result<std::string> read_whole(const std::filesystem::path& file);

// Replaces the file's content so that a crash leaves either the old or the new content, never a part:
// the bytes go to a temporary file in the same folder, are flushed to disk and renamed over the file.
// Behaves like an in-place write where a rename would differ: a symbolic link is followed (the link stays),
// the file keeps its permission bits, and a file we may not write is refused. On failure the temporary
// file is removed and the old file is untouched. Errors carry the system's message alone.
Status replace_atomically(const std::filesystem::path& file, std::string_view content);

}  // namespace minutari::file_io
