#pragma once

#include "core/interface/core_result.hpp"

#include <string_view>

// Deleting meetings: the row goes first, then every file it names and every file derived from those
// (playback copies, waveform peaks, the echo-cancelled track and its copies, the window video). File removal
// never fails the call: a file already gone is what was wanted.
namespace minutari::interface {

// An id that names no meeting succeeds and removes nothing.
CoreResult library_delete_meeting(std::string_view meeting_id);
// Every "failed" meeting; payload: how many were deleted. The first store error stops the deletions; the
// rows deleted before it stay deleted, and no file is removed.
CoreResult library_delete_failed_meetings();

}  // namespace minutari::interface
