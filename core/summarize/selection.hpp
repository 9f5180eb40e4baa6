#pragma once

#include "core/error.hpp"
#include "core/settings.hpp"
#include "core/summarize/summarizer.hpp"

#include <memory>

namespace minutari::summarize {

// The back end the settings choose, with its key and model; "disabled", or the reason it cannot be made
// ("openai api key not set", ...). The local model's variant is read from the current settings, whatever
// record is given. Nothing is logged here.
Result<std::unique_ptr<Summarizer>> make_summarizer(const settings::Settings& chosen);

// The service the settings choose, as a failure names it to the user: "OpenAI", "Anthropic", "Local model",
// "Local server at http://…".
std::string service_name(const settings::Settings& chosen);

}  // namespace minutari::summarize
