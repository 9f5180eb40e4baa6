#pragma once

#include "core/db/db.hpp"
#include "core/error.hpp"
#include "core/summarize/reply.hpp"
#include "core/summarize/services.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Tag and folder suggestions for a meeting, asked of the summary back end and matched against the library's
// own tags and folders; the user accepts or dismisses them later.
namespace minutari::summarize::categorize {

// At most this many suggestions of tags the library does not have yet.
inline constexpr std::size_t max_new_tags = 2;
// Longer names (in characters, after trimming) are dropped.
inline constexpr std::size_t max_name_chars = 40;

// Replaces the meeting's category suggestions with the back end's answer and gives how many were stored.
// Does nothing when summaries are off or the meeting has nothing to describe it yet.
Result<unsigned> suggest_categories(std::string_view meeting_id, const ProgressCallback& progress);

// The reply's tags in its order, then at most one folder: existing ones by the name they are stored under,
// none the meeting already has, no name twice ignoring case.
std::vector<db::NewCategorySuggestion> validate(const prompt::ParsedCategories& reply, std::span<const db::TagRow> tags,
                                                std::span<const db::FolderRow> folders,
                                                std::span<const int64_t> meeting_tags,
                                                std::optional<int64_t> meeting_folder);

}  // namespace minutari::summarize::categorize
