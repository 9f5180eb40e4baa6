#include "core/summarize/categorize.hpp"

#include "core/log.hpp"
#include "core/settings.hpp"
#include "core/summarize/completion.hpp"
#include "core/summarize/prompts.hpp"
#include "core/summarize/transcript.hpp"
#include "core/text.hpp"

#include <algorithm>
#include <string>

namespace minutari::summarize::categorize {
namespace {

constexpr std::string_view log_target = "minutari_core::summarize::categorize";

constexpr uint32_t reply_tokens = 256;
constexpr std::size_t transcript_head = 6000;
constexpr std::size_t transcript_tail = 2000;

// The name trimmed, or none when it is empty or too long to be a tag or folder.
std::optional<std::string> usable_name(std::string_view name) {
  std::string trimmed = text::trim_white_space(name);
  if (trimmed.empty() || text::decode_utf8(trimmed).size() > max_name_chars) return std::nullopt;
  return trimmed;
}

// What the model reads about the meeting: its title, summary and action points, else its transcript.
std::string material_of(db::Db& database, const db::MeetingRow& meeting) {
  std::vector<std::string> parts;
  if (meeting.title) {
    if (auto title = text::trim_white_space(*meeting.title); !title.empty()) parts.push_back("Title: " + title);
  }
  if (meeting.summary) {
    if (auto summary = text::trim_white_space(*meeting.summary); !summary.empty()) parts.push_back(summary);
  }
  if (const auto points = database.list_action_points(meeting.id); points && !points->empty()) {
    std::string listed = "Action items:";
    for (const auto& point : *points) listed += "\n- " + text::trim_white_space(point.text);
    parts.push_back(std::move(listed));
  }
  if (parts.empty()) {
    const auto segments = database.list_segments(meeting.id);
    if (!segments || segments->empty()) return {};
    return prompt::cap_transcript_for_speaker_id(prompt::format_transcript(*segments), transcript_head,
                                                 transcript_tail);
  }
  std::string material;
  for (const auto& part : parts) material += (material.empty() ? "" : "\n\n") + part;
  return material;
}

template <class Row>
std::vector<std::string> names_of(const std::vector<Row>& rows) {
  std::vector<std::string> names;
  for (const auto& row : rows) names.push_back(row.name);
  return names;
}

}  // namespace

std::vector<db::NewCategorySuggestion> validate(const prompt::ParsedCategories& reply, std::span<const db::TagRow> tags,
                                                std::span<const db::FolderRow> folders,
                                                std::span<const int64_t> meeting_tags,
                                                std::optional<int64_t> meeting_folder) {
  std::vector<db::NewCategorySuggestion> suggestions;
  std::vector<std::string> suggested;
  std::size_t new_tags = 0;
  for (const auto& raw : reply.tags) {
    const auto name = usable_name(raw);
    if (!name) continue;
    std::string lower = text::to_lower(*name);
    if (std::ranges::find(suggested, lower) != suggested.end()) continue;
    const auto existing =
        std::ranges::find_if(tags, [&](const db::TagRow& tag) { return text::to_lower(tag.name) == lower; });
    if (existing != tags.end()) {
      if (std::ranges::find(meeting_tags, existing->id) != meeting_tags.end()) continue;
      suggestions.push_back(
          {.kind = "tag", .target_id = existing->id, .target_name = existing->name, .confidence = 0.0});
    } else {
      if (new_tags == max_new_tags) continue;
      suggestions.push_back({.kind = "tag", .target_id = 0, .target_name = *name, .confidence = 0.0});
      ++new_tags;
    }
    suggested.push_back(std::move(lower));
  }

  const auto folder_name = reply.folder ? usable_name(*reply.folder) : std::nullopt;
  if (!folder_name) return suggestions;
  const std::string lower = text::to_lower(*folder_name);
  const auto existing =
      std::ranges::find_if(folders, [&](const db::FolderRow& folder) { return text::to_lower(folder.name) == lower; });
  if (existing == folders.end()) {
    suggestions.push_back({.kind = "folder", .target_id = 0, .target_name = *folder_name, .confidence = 0.0});
  } else if (meeting_folder != existing->id) {
    suggestions.push_back(
        {.kind = "folder", .target_id = existing->id, .target_name = existing->name, .confidence = 0.0});
  }
  return suggestions;
}

Result<unsigned> suggest_categories(std::string_view meeting_id, const ProgressCallback& progress) {
  const auto chosen = settings::current();
  if (chosen.summary_backend == settings::SummaryBackend::disabled) return 0U;
  db::Db* database = db::try_db();
  if (database == nullptr) return fail("db unavailable");
  MINUTARI_TRY_CTX(meeting, database->get_meeting(meeting_id), "get meeting for categorize");
  if (!meeting) return fail("meeting not found");

  const std::string material = material_of(*database, *meeting);
  if (text::trim_white_space(material).empty()) return 0U;
  MINUTARI_TRY_CTX(tags, database->list_tags(), "list tags for categorize");
  MINUTARI_TRY_CTX(folders, database->list_folders(), "list folders for categorize");
  std::vector<int64_t> meeting_tags;
  if (const auto carried = database->list_tags_for_meeting(meeting_id)) {
    for (const auto& tag : *carried) meeting_tags.push_back(tag.id);
  }
  report(progress, 0.1F);

  const auto reply =
      complete_with_backend(chosen, prompt::categorize_system_prompt(),
                            prompt::build_categorize_user_prompt(names_of(tags), names_of(folders), material),
                            reply_tokens);
  if (!reply) return std::unexpected(reply.error());
  report(progress, 0.9F);

  const auto suggestions =
      validate(prompt::parse_categorize_response(*reply), tags, folders, meeting_tags, meeting->folder_id);
  if (auto stored = database->replace_category_suggestions(meeting_id, suggestions); !stored) {
    return std::unexpected(std::move(stored.error()).context("store category suggestions"));
  }
  report(progress, 1.0F);
  MINUTARI_LOG_INFO("categorize: meeting={} tags={} folders={} stored={}", meeting_id, tags.size(), folders.size(),
                    suggestions.size());
  return static_cast<unsigned>(suggestions.size());
}

}  // namespace minutari::summarize::categorize
