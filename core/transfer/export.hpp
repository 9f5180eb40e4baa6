#pragma once

#include "core/db/db.hpp"
#include "core/error.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Writing meetings into a bundle.
namespace minutari::transfer {

// Writes the meetings, in the given order, with their rows, annotations and media files into a bundle at
// `destination`, replacing what is there only once the whole bundle is written: any failure leaves the
// destination as it was. Refused: an empty list ("no meetings selected for export"), an unknown meeting
// ("meeting <id> not found"), a meeting whose microphone or system track is not on disk ("meeting <id>:
// microphone track missing: <path>"), the same meeting twice ("zip start <entry>: ..."), a file of 4 GiB
// or more ("zip copy <entry>: ..."). Changes nothing in the library.
Status export_bundle(db::Db& db, std::span<const std::string> meeting_ids, const std::filesystem::path& destination);

// The names of the folder `folder_id` and its ancestors, top level first: at most `max_folder_depth` names
// (the innermost ones), ending early where a folder is missing from `folders`.
inline constexpr std::size_t max_folder_depth = 256;
std::vector<std::string> folder_path_names(std::span<const db::FolderRow> folders, std::optional<int64_t> folder_id);

}  // namespace minutari::transfer
