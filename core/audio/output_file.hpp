#pragma once

#include "core/error.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

namespace minutari::audio {

// A file opened for writing through its descriptor, written at explicit offsets so that a failed write
// never shifts what follows. No buffering and no allocation: safe to use from an audio callback.
class OutputFile {
 public:
  // Creates or truncates `file` with permissions 0666 before the process's mask. The error is the
  // system's text.
  static Result<OutputFile> create(const std::filesystem::path& file);
  // Opens an existing file for writing in place, keeping what it holds.
  static Result<OutputFile> open_existing(const std::filesystem::path& file);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Writes all of `bytes` at `offset`; a partial write that cannot go on is an error.
  std::error_code write_at(uint64_t offset, std::span<const std::byte> bytes);
  // Waits until what was written is on the disk.
  std::error_code sync();
  // Cuts the file to `length` bytes.
  std::error_code truncate(uint64_t length);
  // Closes the descriptor and reports the close's own failure (a late write error on some file systems).
  std::error_code close();

 private:
  explicit OutputFile(int descriptor) : descriptor_(descriptor) {}
  int descriptor_ = -1;
};

// A temporary name beside `destination` that becomes the destination only on `commit`: a failed write
// leaves the old file in place. The temporary file is removed at scope exit unless committed.
class PendingFile {
 public:
  explicit PendingFile(std::filesystem::path destination);
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();

  const std::filesystem::path& temporary() const { return temporary_; }
  // Renames the temporary file over the destination.
  Status commit();

  // Removes the temporary files of `destination` that a process killed while writing it left behind; no
  // other file beside it is touched. Only for a destination no one is writing now. How many went.
  static std::size_t remove_abandoned(const std::filesystem::path& destination);

 private:
  std::filesystem::path destination_;
  std::filesystem::path temporary_;
  bool committed_ = false;
};

// The system's text for an error code, as error chains carry it.
Error error_from(std::error_code code);

}  // namespace minutari::audio
