#pragma once

#include "core/error.hpp"
#include "core/summarize/services.hpp"

#include <string>

namespace minutari::transcribe {

// A summary job: the summary fills the progress to 0.8 and must succeed; then the speaker-name suggestions
// (to 0.9) and the category suggestions (to 1.0), whose failures are only warnings.
Status run_summarize_only(const std::string& meeting_id, const summarize::Services& summaries);

}  // namespace minutari::transcribe
