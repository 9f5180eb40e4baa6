#pragma once

#include "core/db/db.hpp"
#include "core/error.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Restoring the meetings of a bundle into this library.
namespace minutari::transfer {

// The largest manifest read; far beyond the text of thousands of hour-long meetings.
inline constexpr uint64_t max_manifest_bytes = 64ull << 20;

// Restores every meeting of the bundle under a new identifier, with its files copied into `audio_folder`,
// and gives the new identifiers in manifest order. All or nothing: a failure removes the files already
// copied and leaves the database as it was. Nothing is written before the manifest was read and accepted.
Result<std::vector<std::string>> import_bundle(db::Db& db, const std::filesystem::path& bundle,
                                               const std::filesystem::path& audio_folder);

// import_bundle into the process's library; "db unavailable" without one.
Result<std::vector<std::string>> import_meetings_bundle(const std::filesystem::path& bundle);

// The folder at the end of the path of names (top level first), matching existing folders by name along the
// path and creating the rest; none for an empty path.
Result<std::optional<int64_t>> resolve_folder_path(db::Db& db, std::span<const std::string> names);

}  // namespace minutari::transfer
