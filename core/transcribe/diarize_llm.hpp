#pragma once

#include "core/error.hpp"
#include "core/transcribe/segment.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace minutari::transcribe::openai {

// Asks the chat-completions API which speaker said each utterance, from their texts alone (their times are
// not sent). The result has one entry per utterance, in order; none where the reply named no usable speaker.
// No utterances: an empty result without a request, whatever the key.
Result<std::vector<std::optional<uint32_t>>> diarize_llm(std::string_view api_key, std::string_view model,
                                                         std::span<const whisper::Segment> utterances);

}  // namespace minutari::transcribe::openai
