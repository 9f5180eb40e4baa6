#pragma once

#include <cstdint>
#include <filesystem>

// How much the playback copies may take: past the bound, the copies played least recently go first. A
// copy's access time is its last use, set by the player whenever it reuses one (the modification time stays
// the copy's making, which tells whether it is still up to date).
namespace minutari::audio {

// Marks `copy` as used now; a copy that cannot be touched is left as it is.
void mark_used(const std::filesystem::path& copy);

// Removes the least recently used regular files of `folder` until the files there take at most `limit`
// bytes; `keep` (the copy just asked for) is never removed, even when it alone is larger than the bound.
void keep_within(const std::filesystem::path& folder, uint64_t limit, const std::filesystem::path& keep);

}  // namespace minutari::audio
