#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The chat layouts of the two model families the application offers. Markers are control tokens; the texts
// between them come from outside (a transcript may well contain a marker's spelling), so they are kept apart
// and tokenised as plain text.
namespace minutari::local_llm {

enum class ChatTemplate : uint32_t { qwen = 0, gemma = 1 };

struct PromptPiece {
  std::string text;
  bool markers;
};

// The pieces of one system and user message ending where the assistant's reply begins. Gemma has no system
// turn: the system text opens the user's turn.
std::vector<PromptPiece> chat_prompt(ChatTemplate family, std::string_view system, std::string_view user);

}  // namespace minutari::local_llm
