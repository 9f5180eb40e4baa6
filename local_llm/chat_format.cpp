#include "local_llm/chat_format.hpp"

namespace minutari::local_llm {

std::vector<PromptPiece> chat_prompt(ChatTemplate family, std::string_view system, std::string_view user) {
  if (family == ChatTemplate::gemma) {
    return {{"<start_of_turn>user\n", true},
            {std::string(system) + "\n\n" + std::string(user), false},
            {"<end_of_turn>\n<start_of_turn>model\n", true}};
  }
  return {{"<|im_start|>system\n", true},
          {std::string(system), false},
          {"<|im_end|>\n<|im_start|>user\n", true},
          {std::string(user), false},
          {"<|im_end|>\n<|im_start|>assistant\n", true}};
}

}  // namespace minutari::local_llm
