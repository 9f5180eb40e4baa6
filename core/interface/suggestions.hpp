#pragma once

#include "core/interface/core_result.hpp"

#include <cstdint>

// What accepting a suggestion does. Only pending suggestions are applied; accepting one that is accepted or
// dismissed already succeeds and changes nothing. The steps are separate store calls: a later step that
// fails leaves the earlier ones done.
namespace minutari::interface {

// Renames the speaker in that meeting's transcript, then marks the suggestion accepted.
CoreResult library_accept_speaker_suggestion(int64_t suggestion_id);
// Files the meeting in the folder, or tags it, creating the folder or tag when the suggestion names a new one.
CoreResult library_accept_category_suggestion(int64_t suggestion_id);

}  // namespace minutari::interface
