#pragma once

#include "core/error.hpp"
#include "core/transfer/zip_file_source.hpp"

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

// An archive being written.
struct ZipWriter {
  std::unique_ptr<zip_t, ZipDeleter> archive;
  std::filesystem::path destination;
  CopyFailure copy_failure = std::make_shared<std::optional<Error>>();
};

// Nothing is created yet; errors carry libzip's message.
Result<ZipWriter> zip_create(const std::filesystem::path& destination);
// Adds the file as a stored entry, read when the archive is finished; false (and nothing added) when
// nothing exists at `source`. Errors: "open <source>", "zip start <entry>" (a name already in the archive),
// "zip copy <entry>: Large file option has not been set" (a file too large for the format).
Result<bool> zip_add_file(ZipWriter& writer, std::string_view entry, const std::filesystem::path& source);
// What a text entry's failures are called: when it cannot be begun, and when its text cannot be written.
struct TextEntryContexts {
  std::string start;
  std::string write;
};
// Adds `text` as a deflated entry; errors carry libzip's message under one of `contexts`.
Status zip_add_text(ZipWriter& writer, std::string_view entry, std::string_view text,
                    const TextEntryContexts& contexts);
// Writes the archive and renames it into place. Errors: "create bundle <path>" when the temporary file
// cannot be made, "zip copy <entry>" when a file added cannot be read then, else "finish bundle", over the
// cause.
Status zip_finish(ZipWriter& writer);

// An archive from outside, being read.
struct ZipReader {
  std::unique_ptr<zip_t, ZipDeleter> archive;
};

// Refused: a file that cannot be opened ("open bundle <path>"), one that is not a consistent ZIP archive,
// and one whose entry names could be taken for anything but lookup keys (absolute, "..", backslashes,
// duplicates, symbolic links, too many entries) under "read bundle zip".
Result<ZipReader> zip_open_bundle(const std::filesystem::path& bundle);
// Whether the archive has the entry: libzip's message when it has not.
Status zip_find(ZipReader& reader, std::string_view entry);
// The whole entry, refused when its header declares more than `max_bytes` (before anything is read), or when
// it holds more whatever its header claims. A missing entry: "bundle entry <name> missing" over libzip's
// message.
Result<std::string> zip_read_text(ZipReader& reader, std::string_view entry, uint64_t max_bytes);
// Copies the entry into a new file at `destination` (never an existing file or link) in pieces of 8 KiB.
// Errors: "bundle entry <name> missing", "create <destination>", "extract <name>" (a damaged entry, one
// larger than the format allows or than its header says); a failed copy removes its file.
Status zip_extract(ZipReader& reader, std::string_view entry, const std::filesystem::path& destination);

}  // namespace minutari::transfer
