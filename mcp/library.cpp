#include "mcp/library.hpp"

#include "minutari_core.hpp"

#include <algorithm>

namespace minutari::mcp::library {

namespace {

constexpr uint8_t model_ready = 2;
constexpr int64_t all = -1;

std::string text(ffi::CoreString&& value) { return value.toString(); }

// The core answers a failed read as an empty one and keeps why; `value` once that read is known to have
// succeeded.
template <class Value>
Value read(Value value) {
  if (auto failure = ffi::library_take_read_error()) throw ReadFailure(failure->toString());
  return value;
}

// The core marks matched words with U+0002 and U+0003; an assistant reads them as Markdown emphasis.
std::string emphasised(std::string snippet) {
  for (std::string_view marker : {"\x02", "\x03"}) {
    for (auto at = snippet.find(marker); at != std::string::npos; at = snippet.find(marker, at + 2)) {
      snippet.replace(at, marker.size(), "**");
    }
  }
  return snippet;
}

std::vector<std::string> split(const std::string& joined, char separator) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  while (from < joined.size()) {
    const auto to = std::min(joined.find(separator, from), joined.size());
    if (to > from) parts.push_back(joined.substr(from, to - from));
    from = to + 1;
  }
  return parts;
}

// The core reads a length it cannot know, from times no meeting has, as a negative one.
std::optional<int64_t> known_duration(int64_t secs) { return secs >= 0 ? std::optional(secs) : std::nullopt; }

template <class Record>
Meeting meeting_of(const Record& row) {
  return Meeting{.id = text(row.id()),
                 .title = text(row.title()),
                 .started_at = row.started_at(),
                 .ended_at = row.ended_at(),
                 .duration_secs = known_duration(row.duration_secs()),
                 .app_name = text(row.app_name()),
                 .status = text(row.status()),
                 .summary = text(row.summary())};
}

// The segment a search hit found; keyword and semantic hits carry it alike.
template <class Hit>
Segment segment_of_hit(const Hit& row) {
  return Segment{.id = row.segment_id(),
                 .meeting_id = text(row.meeting_id()),
                 .start_ms = row.start_ms(),
                 .end_ms = row.end_ms(),
                 .speaker = text(row.speaker()),
                 .text = text(row.text())};
}

template <class List, class Convert>
auto each(const List& list, Convert convert) {
  std::vector<decltype(convert((*list.begin())))> values;
  values.reserve(static_cast<std::size_t>(list.len()));
  for (const auto& element : list) values.push_back(convert(element));
  return values;
}

std::vector<Meeting> meetings(ffi::CoreVec<ffi::MeetingFfi>&& list) {
  return each(list, [](const auto& row) { return meeting_of(row); });
}

template <class Record>
std::vector<Named> named(ffi::CoreVec<Record>&& list) {
  return each(list, [](const auto& row) { return Named{.id = row.id(), .name = text(row.name())}; });
}

std::vector<ActionPoint> action_point_list(ffi::CoreVec<ffi::ActionPointFfi>&& list) {
  return each(list, [](const auto& row) {
    return ActionPoint{.id = row.id(),
                       .meeting_id = text(row.meeting_id()),
                       .text = text(row.text()),
                       .assignee = text(row.assignee()),
                       .done = row.done()};
  });
}

}  // namespace

ReadBudget::ReadBudget(std::chrono::milliseconds budget, std::stop_token stop)
    : deadline_(std::chrono::steady_clock::now() + budget) {
  (void)ffi::library_take_read_error();  // a failure of no read of this budget's
  ffi::library_limit_reads(budget.count());
  // After the limit: a stop asked for already takes effect here, and is not overwritten.
  stopping_.emplace(std::move(stop), [] { ffi::library_limit_reads(0); });
}

// The callback is gone first, so that no stop lands after the limit is lifted.
ReadBudget::~ReadBudget() {
  stopping_.reset();
  ffi::library_limit_reads(-1);
}

Snapshot::Snapshot() {
  ffi::CoreResult begun = ffi::library_begin_snapshot();
  if (!begun.ok()) throw ReadFailure(text(begun.message()));
}

Snapshot::~Snapshot() { ffi::library_end_snapshot(); }

std::optional<std::string> open_read_only(bool demo) {
  ffi::CoreResult opened = ffi::library_open_read_only(demo);
  if (opened.ok()) return std::nullopt;
  return text(opened.message());
}

std::vector<Meeting> recent_meetings(int64_t limit) { return read(meetings(ffi::library_list_meetings(limit))); }

MeetingPage meetings_started(int64_t from, int64_t to, int64_t limit) {
  const int64_t total = read(ffi::library_count_meetings_started(from, to));
  return {.total = total, .meetings = read(meetings(ffi::library_list_meetings_started(from, to, limit)))};
}

std::vector<Meeting> meetings_in_folder(int64_t folder_id) {
  return read(meetings(ffi::library_meetings_in_folder(folder_id, all)));
}

std::vector<Meeting> meetings_with_tag(int64_t tag_id) {
  return read(meetings(ffi::library_meetings_with_tag(tag_id, all)));
}

std::vector<Meeting> meetings_with_speaker(std::string_view speaker) {
  return read(meetings(ffi::library_meetings_with_speaker(speaker, all)));
}

std::optional<Meeting> meeting(std::string_view id) {
  auto row = read(ffi::library_get_meeting(id));
  if (!row) return std::nullopt;
  return meeting_of(*row);
}

std::vector<Segment> segments(std::string_view meeting_id) {
  return read(each(ffi::library_list_segments(meeting_id), [](const auto& row) {
    return Segment{.id = row.id(),
                   .meeting_id = text(row.meeting_id()),
                   .start_ms = row.start_ms(),
                   .end_ms = row.end_ms(),
                   .speaker = text(row.speaker()),
                   .text = text(row.text())};
  }));
}

namespace {

std::vector<std::string> speakers_of(const std::string& meeting_id, const std::string& joined) {
  if (joined.find(',') == std::string::npos) return joined.empty() ? std::vector<std::string>{} : std::vector{joined};
  const auto labels = read(each(ffi::library_meeting_speakers(meeting_id), [](const auto& label) { return label.toString(); }));
  return ffi::matched_labels(joined, labels).value_or(split(joined, ','));
}

}  // namespace

std::vector<MeetingHit> search_meetings(std::string_view query, int64_t limit) {
  return read(each(ffi::library_search_meetings(query, limit), [](const auto& row) {
    return MeetingHit{.meeting = meeting_of(row),
                      .matched_title = row.matched_title(),
                      .matched_summary = row.matched_summary(),
                      .matched_speakers = speakers_of(text(row.id()), text(row.matched_speakers()))};
  }));
}

std::vector<Segment> search_segments(std::string_view query, int64_t limit) {
  return read(each(ffi::library_search(query, limit), [](const auto& row) {
    Segment hit = segment_of_hit(row);
    hit.snippet = emphasised(text(row.snippet()));
    return hit;
  }));
}

bool semantic_search_available() {
  return ffi::settings_semantic_search_enabled() && ffi::embedding_model_status() == model_ready;
}

std::vector<Segment> semantic_search(std::string_view query, int64_t limit) {
  return read(each(ffi::library_semantic_search(query, limit), [](const auto& row) {
    Segment hit = segment_of_hit(row);
    hit.score = row.score();
    return hit;
  }));
}

std::vector<std::string> participants(std::string_view meeting_id) {
  return read(split(text(ffi::library_meeting_participants(meeting_id)), '\n'));
}

std::vector<Named> tags() { return read(named(ffi::library_list_tags())); }

std::vector<Named> tags_of(std::string_view meeting_id) {
  return read(named(ffi::library_list_tags_for_meeting(meeting_id)));
}

std::vector<Folder> folders() {
  return read(each(ffi::library_list_folders(), [](const auto& row) {
    return Folder{.id = row.id(), .name = text(row.name()), .parent_id = row.parent_id()};
  }));
}

int64_t folder_id_of(std::string_view meeting_id) { return read(ffi::library_meeting_folder_id(meeting_id)); }

std::vector<ActionPoint> action_points(std::string_view meeting_id) {
  return read(action_point_list(ffi::library_list_action_points(meeting_id)));
}

std::vector<ActionPoint> open_action_points(int64_t limit) {
  return read(action_point_list(ffi::library_list_open_action_points(limit)));
}

}  // namespace minutari::mcp::library
