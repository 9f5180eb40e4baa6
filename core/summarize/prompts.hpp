#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Every instruction the core sends to a language model: the built-in system prompts, the user's replacements
// for them from the settings, the sentence that keeps the reply in the meeting's language, and the user
// messages of each request.
namespace minutari::summarize::prompt {

// The built-in system prompts. The summary, speaker-identification and categorisation prompts are also the
// defaults the settings screen shows.
extern const std::string_view builtin_summary_prompt;
extern const std::string_view builtin_final_notes_prompt;
extern const std::string_view builtin_chunk_notes_prompt;
extern const std::string_view builtin_speaker_id_prompt;
extern const std::string_view builtin_category_prompt;

// The prompt in use, read from the current settings on every call: the user's text as stored when it is not
// blank, else the built-in one. The summary setting replaces the final-notes prompt too.
std::string summary_system_prompt();
std::string final_notes_system_prompt();
std::string speaker_id_system_prompt();
std::string categorize_system_prompt();

// One sentence, starting with a space, asking for the reply in the language of `text`: named when one of the
// scripts we recognise holds at least a fifth of its letters, generic otherwise.
std::string language_directive(std::string_view text);

// The system prompts of a summary, of the notes on one chunk and of the final merge of those notes, each with
// the directive for `text` appended.
std::string summary_system_for(std::string_view text);
std::string chunk_notes_system_for(std::string_view text);
std::string final_notes_system_for(std::string_view text);

// The user messages. `chunk_number` counts from 1.
std::string build_summary_user_prompt(std::string_view transcript);
std::string build_chunk_notes_user_prompt(std::size_t chunk_number, std::size_t chunk_count, std::string_view chunk);
std::string build_final_notes_user_prompt(std::string_view joined_notes);
std::string build_speaker_id_user_prompt(std::string_view roster, std::string_view numbered_slice);
// Names are inserted as they are; none gives "(none yet)".
std::string build_categorize_user_prompt(const std::vector<std::string>& tags, const std::vector<std::string>& folders,
                                         std::string_view summary);

}  // namespace minutari::summarize::prompt
