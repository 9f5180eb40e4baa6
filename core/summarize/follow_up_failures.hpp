#pragma once

#include "core/error.hpp"

#include <string>
#include <string_view>

// What became of each step after a transcription (db::follow_up_operation), kept on the meeting so that a
// failure nobody watched is still there to be read, until the step next succeeds.
namespace minutari::summarize {

// Stores the failure, or clears the one kept after a success. Storing that fails is only logged: the step's
// own outcome stands either way.
void keep_follow_up_outcome(std::string_view meeting_id, std::string_view operation, const Error* failure);

template <class T>
void keep_follow_up_outcome(std::string_view meeting_id, std::string_view operation, const Result<T>& outcome) {
  keep_follow_up_outcome(meeting_id, operation, outcome ? nullptr : &outcome.error());
}

// The meeting's kept failure of `operation` as the user reads it ("Summary failed: <cause>"); empty when none.
std::string follow_up_failure_text(std::string_view meeting_id, std::string_view operation);

}  // namespace minutari::summarize
