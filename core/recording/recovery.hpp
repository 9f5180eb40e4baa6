#pragma once

#include "core/error.hpp"
#include "core/recording/finalize.hpp"

#include <string>
#include <string_view>
#include <vector>

// Recordings an earlier run left behind when it ended without saving them (a crash, a kill, a power cut):
// their files are finished as a normal stop would have finished them, and the meeting is kept.
namespace minutari::recording {

// What the detail shows of a meeting saved this way.
inline constexpr std::string_view recovered_note = "Recovered after Minutari stopped during the recording";
// The reason a meeting with nothing to save fails.
inline constexpr std::string_view nothing_recorded =
    "Nothing was recorded before Minutari stopped: both audio tracks are missing or empty";

// Meetings left unfinished ("preparing" to "finalizing"), oldest first, without the recording this process
// is making.
Result<std::vector<std::string>> unfinished_meetings();

// Repairs the meeting's WAV headers from the files' real lengths, converts them to Ogg Opus, names them,
// and stores the meeting "done" with the end of the audio as its end and the recovery note; the WAV files
// go once it is stored. Every step can run again after a crash in the middle of it. A meeting with no audio
// in either track, or whose tracks cannot be converted, is marked failed with the reason, which is also
// returned. The final tracks on success.
Result<FinalTracks> recover_meeting(std::string_view meeting_id, AfterSaving after);

}  // namespace minutari::recording
