#include "core/summarize/prompts.hpp"

#include "core/settings.hpp"
#include "core/text.hpp"

#include <array>
#include <utility>

namespace minutari::summarize::prompt {

// The texts below are sent byte for byte; their headings stay Cyrillic whatever the meeting's language.
const std::string_view builtin_summary_prompt = R"prompt(You are a meeting summarizer. Output ONLY a single JSON object — no markdown fences, no explanation. The JSON must have exactly these keys: "title" (a short noun phrase, ≤ 60 characters, no quotes, capturing the main topic — e.g. "Q4 launch planning"), "summary" (a DETAILED Markdown document — structure below), and "action_points" (an array of objects with "text" and optional "assignee"). If no action items were discussed, return an empty array.

The "summary" value MUST be Markdown with exactly these sections (keep this order; omit a section only if it is genuinely empty):
## Обзор
1-3 sentences: the purpose of the meeting and its outcome.
## Обсуждённые темы
One "### <topic>" subsection per distinct topic discussed. Under each, 2-5 bullets ("- ") capturing the substance: arguments, context, numbers, names, disagreements, and who proposed or objected to what. Cover EVERY topic that was discussed — do not skip the minor ones or merge unrelated topics.
## Решения
Bullets of the decisions made and agreements reached; write "—" if none.

Be thorough and specific — prefer concrete details over generic phrasing, and do NOT compress the meeting into a couple of sentences. Do not put action items here; they go in the separate "action_points" array. Write the section headings and all content in the same language as the transcript.)prompt";

const std::string_view builtin_final_notes_prompt = R"prompt(You are producing the final summary of a meeting based on per-chunk notes that were taken from its transcript. Merge and organize the notes — do not drop any topic and keep the specifics (numbers, names, decisions). Output ONLY a single JSON object — no markdown fences, no explanation. The JSON must have exactly these keys: "title" (a short noun phrase, ≤ 60 characters, no quotes, capturing the main topic), "summary" (a DETAILED Markdown document — structure below), and "action_points" (an array of objects with "text" and optional "assignee"). If no action items were discussed, return an empty array.

The "summary" value MUST be Markdown with exactly these sections (keep this order; omit a section only if it is genuinely empty):
## Обзор
1-3 sentences: the purpose of the meeting and its outcome.
## Обсуждённые темы
One "### <topic>" subsection per distinct topic from the notes. Under each, 2-5 bullets ("- ") with the substance: arguments, context, numbers, names, disagreements, and who proposed or objected to what. Cover EVERY topic in the notes — do not skip minor ones.
## Решения
Bullets of the decisions and agreements; write "—" if none.

Be thorough and specific; do NOT compress the meeting into a couple of sentences. Do not put action items in the summary; they go in the separate "action_points" array. Write the section headings and all content in the same language as the notes.)prompt";

const std::string_view builtin_chunk_notes_prompt = R"prompt(You are summarizing one segment of a longer meeting transcript. Return a dense bullet list, grouped by topic: for each distinct topic write a '- <topic>' line followed by indented '  - ' bullets under it. Capture EVERY distinct topic, decision, agreement, name, number, argument, disagreement, and any tasks or commitments mentioned in this segment — prefer more bullets over fewer, and do not drop minor topics; these notes are the only record the final summary sees. No preamble, no JSON. Match the language of the segment.)prompt";

const std::string_view builtin_speaker_id_prompt = R"prompt(You identify the real names of placeholder speakers ("Speaker 1", "Speaker 2", …) in a meeting transcript. Each line is a numbered turn written as "[N] Speaker K: text". Turns are in time order, so the REPLY to turn [N] is the next turn spoken by a DIFFERENT speaker.

Think first, then answer. Output ONLY one JSON object (no markdown, no text outside it) with two keys, in this order:
"analysis": a brief free-text scratchpad. For each name you see, reason about who says it, whether it is an ADDRESS to someone else or a SELF-INTRODUCTION, and — if it is an address — which turn number replies. Decide only after reasoning.
"speakers": an array of objects {"label" (e.g. "Speaker 1"), "name" (written EXACTLY as it appears in the transcript, same language/script), "confidence" (0.0-1.0), "evidence" (a short verbatim quote of the ONE turn where the name is spoken — the address to them, or their self-introduction)}.

Rules:
(1) ADDRESS: when a turn addresses someone by name ("Thanks, Andrey"; "Anna, what do you think?"; a greeting such as "Hi Troy"), that name belongs to a DIFFERENT participant — the speaker of the REPLYING turn — NEVER to the speaker who uttered the name.
(2) SELF-INTRODUCTION: "Hi, this is Anna" / "It's Anna here" names the speaker of that same turn.
(3) This works in ANY language — judge by meaning, not by specific keywords; the quoted words above are only illustrations.
(4) Confirm a name with a second cue (a reply, a later mention) when you can. (5) Only use labels from the roster you are given. (6) Omit any label you cannot confidently name — MOST placeholders have no name signal and MUST be omitted; an empty list is a correct answer, not a failure. (7) Never output a name that does not literally appear in the transcript. (8) The "evidence" quote MUST be the exact turn where the name is spoken — the ADDRESS to them ("So we'll start with Max", "Thanks, Andrey") or their own SELF-INTRODUCTION ("Hi, this is Anna"). Quote that turn verbatim; it is what justifies the name. (9) If nothing can be inferred, return {"analysis":"…","speakers":[]}. (10) "Me" and "Other" are the app's own labels for the local user and an unknown speaker — they are NOT names; never output them. (11) Never output a name that already appears as a speaker's label (e.g. a turn "Anna: …"): that person is already identified and cannot also be a placeholder's name. (12) A name must be a personal name that ANOTHER participant utters (the address to them, or a later mention); never a common word lifted only from this speaker's OWN sentence.

Example:
[41] Speaker 2: It's a sweet housecoat, Norman.
[42] Speaker 3: Thank you.
Correct output: {"analysis":"Turn 41 (Speaker 2) says the name Norman as an address, so Speaker 2 is not Norman. The reply is turn 42 by Speaker 3, so Speaker 3 is Norman.","speakers":[{"label":"Speaker 3","name":"Norman","confidence":0.8,"evidence":"It's a sweet housecoat, Norman."}]})prompt";

const std::string_view builtin_category_prompt = R"prompt(You are organizing a meeting into a personal library. You are given the meeting's summary plus the user's existing tag names and folder names. Pick the tags and the single folder that best fit this meeting. Output ONLY a single JSON object — no markdown fences, no explanation — with exactly two keys: "tags" (an array of tag names) and "folder" (one folder name, or null). Rules: (1) STRONGLY prefer reusing names from the provided existing lists — copy them verbatim. (2) You MAY propose a brand-new tag or folder name, but only when it is clearly warranted and not a near-duplicate of an existing one; be conservative. (3) Suggest at most 2 tags total and at most 1 folder. (4) Do not invent generic or filler tags ("meeting", "call", "misc"). (5) Write any new names in the same language as the summary. (6) If nothing clearly fits, return {"tags": [], "folder": null}.)prompt";

namespace {

std::string setting_or(const std::string& setting, std::string_view builtin) {
  if (text::trim_white_space(setting).empty()) return std::string(builtin);
  return setting;
}

using Range = std::pair<char32_t, char32_t>;
// Holds no code point: pads the scripts that have one range.
constexpr Range no_range{1, 0};

struct Script {
  std::string_view name;
  std::array<Range, 2> ranges;
};

// In order of precedence: a letter counts for the first script whose ranges hold it.
constexpr std::array<Script, 7> scripts = {{
    {"Russian", {{{0x0400, 0x04FF}, no_range}}},
    {"Telugu", {{{0x0C00, 0x0C7F}, no_range}}},
    {"Korean", {{{0x1100, 0x11FF}, {0xAC00, 0xD7A3}}}},
    {"Arabic", {{{0x0600, 0x06FF}, no_range}}},
    {"Hindi", {{{0x0900, 0x097F}, no_range}}},
    {"Greek", {{{0x0370, 0x03FF}, no_range}}},
    {"Hebrew", {{{0x0590, 0x05FF}, no_range}}},
}};

bool holds(const Script& script, char32_t letter) {
  for (const auto& [first, last] : script.ranges) {
    if (letter >= first && letter <= last) return true;
  }
  return false;
}

std::string joined_or_none(const std::vector<std::string>& names) {
  if (names.empty()) return "(none yet)";
  std::string joined;
  for (const auto& name : names) {
    if (!joined.empty()) joined += ", ";
    joined += name;
  }
  return joined;
}

}  // namespace

std::string summary_system_prompt() { return setting_or(settings::current().summary_prompt, builtin_summary_prompt); }
std::string final_notes_system_prompt() {
  return setting_or(settings::current().summary_prompt, builtin_final_notes_prompt);
}
std::string speaker_id_system_prompt() {
  return setting_or(settings::current().speaker_id_prompt, builtin_speaker_id_prompt);
}
std::string categorize_system_prompt() {
  return setting_or(settings::current().category_prompt, builtin_category_prompt);
}

std::string language_directive(std::string_view text) {
  std::array<std::size_t, scripts.size()> counts{};
  std::size_t letters = 0;
  for (const char32_t scalar : text::decode_utf8(text)) {
    if (!text::is_alphabetic(scalar)) continue;
    ++letters;
    for (std::size_t i = 0; i < scripts.size(); ++i) {
      if (holds(scripts[i], scalar)) {
        ++counts[i];
        break;
      }
    }
  }
  // Ties go to the later script.
  std::size_t leader = 0;
  for (std::size_t i = 1; i < scripts.size(); ++i) {
    if (counts[i] >= counts[leader]) leader = i;
  }
  if (letters == 0 || 5 * counts[leader] < letters) {
    return " IMPORTANT: write the title, the summary and every action point in the exact SAME language as the "
           "transcript above; do not translate them into any other language.";
  }
  const std::string name(scripts[leader].name);
  return " IMPORTANT: the conversation is in " + name + ". Write the title, the summary and every action point " +
         "entirely in " + name + "; never translate them into English or any other language.";
}

std::string summary_system_for(std::string_view text) { return summary_system_prompt() + language_directive(text); }
std::string chunk_notes_system_for(std::string_view text) {
  return std::string(builtin_chunk_notes_prompt) + language_directive(text);
}
std::string final_notes_system_for(std::string_view text) {
  return final_notes_system_prompt() + language_directive(text);
}

std::string build_summary_user_prompt(std::string_view transcript) {
  return "Meeting transcript:\n\n" + std::string(transcript) + "\n\nProduce the JSON summary now.";
}

std::string build_chunk_notes_user_prompt(std::size_t chunk_number, std::size_t chunk_count, std::string_view chunk) {
  return "Transcript segment " + std::to_string(chunk_number) + " of " + std::to_string(chunk_count) + ":\n\n" +
         std::string(chunk) + "\n\nWrite the bullet recap now.";
}

std::string build_final_notes_user_prompt(std::string_view joined_notes) {
  return "Per-segment notes from the meeting:\n\n" + std::string(joined_notes) +
         "\n\nProduce the final JSON summary now.";
}

std::string build_speaker_id_user_prompt(std::string_view roster, std::string_view numbered_slice) {
  return "Placeholder speakers to name (with how much each talks): " + std::string(roster) +
         "\n\nNumbered transcript (may be one slice of a longer meeting):\n\n" + std::string(numbered_slice) +
         "\n\nProduce the JSON now.";
}

std::string build_categorize_user_prompt(const std::vector<std::string>& tags, const std::vector<std::string>& folders,
                                         std::string_view summary) {
  return "Existing tags: " + joined_or_none(tags) + "\nExisting folders: " + joined_or_none(folders) +
         "\n\nMeeting summary:\n\n" + std::string(summary) + "\n\nProduce the JSON now.";
}

}  // namespace minutari::summarize::prompt
