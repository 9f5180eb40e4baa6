#pragma once

#include "core/error.hpp"
#include "core/settings.hpp"
#include "core/summarize/local_summarizer.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// How the jobs after a transcription reach the chosen back end: the local models one after another until one
// answers, or the one summariser the settings make.
namespace minutari::summarize {

// Runs `attempt` on each of `local_fallback_candidates()` in turn until one succeeds, logging every candidate
// that cannot be opened or fails and, when a later one answered, the fall-back. When all fail, the last
// candidate's error.
Status on_first_local_model(const std::function<Status(LocalSummarizer&)>& attempt);

// One raw reply of the chosen back end to `system` and `user`. A summariser that cannot be made is returned
// unchanged; a failed completion names the service that failed, as the user knows it from the settings.
Result<std::string> complete_with_backend(const settings::Settings& chosen, std::string_view system,
                                          std::string_view user, uint32_t max_tokens);

}  // namespace minutari::summarize
