#pragma once

#include "core/error.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

typedef struct zip zip_t;

// ZIP archives through libzip, as bundles use them: entries dated 1980-01-01 00:00:00, no folder entries, no
// ZIP64, media stored and text deflated. An archive being written reaches the disk only when it is
// finished, through a temporary file in the destination's folder renamed over the destination; one that is
// dropped unfinished leaves the destination as it was.
namespace minutari::transfer {

// No entry may reach 4 GiB: the archives are written without the ZIP64 extension.
inline constexpr uint64_t max_entry_bytes = (uint64_t{1} << 32) - 1;

struct ZipDeleter {
  void operator()(zip_t* archive) const;
};

class ZipWriter {
 public:
  // Nothing is created yet; errors carry libzip's message.
  static Result<ZipWriter> create(const std::filesystem::path& destination);

  // Adds the file as a stored entry, read when the archive is finished; false (and nothing added) when
  // nothing exists at `source`. Errors: "open <source>", "zip start <entry>" (a name already in the archive),
  // "zip copy <entry>" (a file too large for the format).
  Result<bool> add_file(std::string_view entry, const std::filesystem::path& source);
  // Adds `text` as a deflated entry; errors carry libzip's message.
  Status add_text(std::string_view entry, std::string_view text);
  // Writes the archive and renames it into place. Errors: "create bundle <path>" when the temporary file
  // cannot be made, else "finish bundle", over libzip's message.
  Status finish();

 private:
  ZipWriter(std::unique_ptr<zip_t, ZipDeleter> archive, std::filesystem::path destination)
      : archive_(std::move(archive)), destination_(std::move(destination)) {}
  Status date_entry(int64_t index);

  std::unique_ptr<zip_t, ZipDeleter> archive_;
  std::filesystem::path destination_;
};

class ZipReader {
 public:
  // Opens an archive from outside. Refused: a file that cannot be opened ("open bundle <path>"), one that
  // is not a consistent ZIP archive, and one whose entry names could be taken for anything but lookup keys
  // (absolute, "..", backslashes, duplicates, symbolic links, too many entries) under "read bundle zip".
  static Result<ZipReader> open(const std::filesystem::path& bundle);

  // Whether the archive has the entry: libzip's message when it has not.
  Status find(std::string_view entry);
  // The whole entry, refused when it holds more than `max_bytes` (whatever its header claims). A missing
  // entry: "bundle entry <name> missing" over libzip's message.
  Result<std::string> read_text(std::string_view entry, uint64_t max_bytes);
  // Copies the entry into a new file at `destination` (never an existing file or link) in pieces of 8 KiB.
  // Errors: "bundle entry <name> missing", "create <destination>", "extract <name>" (a damaged entry, one
  // larger than the format allows or than its header says); a failed copy removes its file.
  Status extract(std::string_view entry, const std::filesystem::path& destination);

 private:
  explicit ZipReader(std::unique_ptr<zip_t, ZipDeleter> archive) : archive_(std::move(archive)) {}
  Result<uint64_t> locate(std::string_view entry);

  std::unique_ptr<zip_t, ZipDeleter> archive_;
};

}  // namespace minutari::transfer
