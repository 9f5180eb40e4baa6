#pragma once

#include "core/error.hpp"
#include "core/models/catalogue.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

// The one routine every model download of the core goes through. A file is fetched over HTTP into a temporary
// file beside it, its SHA-256 computed as the bytes arrive; it is checked against the announced length, the
// floor and the digest the host announces (else the catalogue's), and renamed into place with its digest
// recorded beside it. A file already on disk at or above its floor is complete unless it has changed since its
// digest was recorded and no longer hashes to it; a file that fails is deleted and fetched again.
namespace minutari::models {

constexpr std::string_view log_target = "minutari_core::models";

// Why a download failed whose bytes arrived whole but do not hash to the file's known digest (both digests go
// to the log only: a user can act on neither).
constexpr std::string_view damaged_download = "the downloaded model was damaged (its checksum does not match)";

// Receives the fraction 0..1 of the file fetched so far.
using Progress = std::function<void(float)>;

// Names the calling download thread; Linux keeps the first 15 bytes.
void name_this_thread(const std::string& name);

// Makes sure `destination` holds a complete copy of `address`. Two calls for the same destination (or for
// two destinations that share a temporary file) run one after the other, and the later one finds the file
// the earlier one fetched.
// `catalogue_sha256` is the digest the catalogue knows for the file, "" when it knows none.
Status ensure(const std::filesystem::path& destination, const std::string& address, uint64_t floor,
              const Progress& progress, std::string_view catalogue_sha256 = {});

// The destination with its extension replaced by "partial".
std::filesystem::path temporary_path_for(const std::filesystem::path& destination);

// `ensure` for a catalogue file in the models folder; returns the file's path.
Result<std::filesystem::path> ensure_file(const ModelFile& file, const Progress& progress);
// `ensure_file` for a caller that needs no path.
Status fetch_file(const ModelFile& file, const Progress& progress);

// Whether the file is in the models folder at or above its floor; false when the folder can't be resolved.
bool complete_on_disk(const ModelFile& file);

// The size of the file in the models folder whatever its status, also below the floor; 0 when there is none.
uint64_t size_on_disk(const ModelFile& file);

}  // namespace minutari::models
