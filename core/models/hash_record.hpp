#pragma once

#include <filesystem>
#include <string_view>

// The SHA-256 a model file had when it arrived, kept beside it ("<file>.sha256": the digest, then the size and
// modification time the file had), so that a file changed since is told by its stamp and checked again before
// it is used.
namespace minutari::models {

std::filesystem::path hash_record_path(const std::filesystem::path& file);

// Replaced whole, so a torn write never reads as a record; a record that cannot be written only costs a
// full check next time.
void remember_sha256(const std::filesystem::path& file, std::string_view sha256);
void forget_sha256(const std::filesystem::path& file);

enum class OnDisk {
  // Unchanged since its digest was recorded.
  unchanged,
  // Changed, or never recorded, and its bytes hash to the recorded digest, else the catalogue's.
  matches,
  // Its bytes no longer hash to the digest it should have.
  differs,
  // Neither a record nor the catalogue gives a digest to check it against.
  unknown,
};

// Hashes the file only when its stamp is not the recorded one; a match is recorded again with the new stamp.
OnDisk check_on_disk(const std::filesystem::path& file, std::string_view catalogue_sha256);

}  // namespace minutari::models
