#include "core/summarize/video_names.hpp"

#include "core/db/lower_case.hpp"
#include "core/text.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace minutari::summarize::video_names {
namespace {

// Labels of meeting-application controls that the text recognition reads next to the names.
constexpr std::array<std::string_view, 56> control_words = {
    "chat",       "people",    "raise",     "react",        "reactions", "view",     "notes",      "apps",
    "more",       "camera",    "mic",       "share",        "leave",     "take",     "control",    "annotate",
    "pop",        "out",       "include",   "sound",        "window",    "stop",     "sharing",    "rooms",
    "actions",    "present",   "presenting", "meeting",     "call",      "recording", "transcription", "privacy",
    "policy",     "consult",   "transfer",  "join",         "joining",   "mute",     "unmute",     "invite",
    "copy",       "link",      "settings",  "background",   "effects",   "captions", "layout",     "gallery",
    "speaker",    "together",  "search",    "tab",          "bookmarks", "reload",   "forward",    "back"};

// The highlight colour covering more of the frame than this means a screen share or a coloured
// background, not a tile's frame.
constexpr int32_t max_accent_pm = 80;
// How far (per-mille, on each axis) a sighting may lie from the usual place of the name's label.
constexpr int64_t label_spread = 60;

std::u32string lowered_scalars(std::string_view text) { return text::decode_utf8(db::lower_case(text)); }

std::vector<std::u32string> words_of(std::u32string_view text) {
  std::vector<std::u32string> words;
  std::u32string word;
  for (char32_t c : text) {
    if (text::is_white_space(c)) {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

bool similar_lowered(std::u32string_view a, std::u32string_view b) {
  const std::size_t shorter = std::min(a.size(), b.size());
  const std::size_t needed = shorter < 5 ? shorter : 7 * shorter / 10;
  return std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(needed), b.begin());
}

bool is_lower_case(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_LOWERCASE) != 0; }

// Drops trailing words of one or two lower-case letters (what the recognition makes of a microphone or
// camera icon beside the name), so the name groups with its clean readings.
std::string cleaned_name(std::string_view name) {
  auto words = words_of(text::decode_utf8(name));
  while (words.size() > 1 && words.back().size() <= 2 && std::ranges::all_of(words.back(), is_lower_case)) {
    words.pop_back();
  }
  std::string joined;
  for (const auto& word : words) {
    if (!joined.empty()) joined.push_back(' ');
    joined += text::encode_utf8(word);
  }
  return joined;
}

struct Variant {
  std::string name;
  std::u32string lowered;
  std::size_t characters = 0;
  uint32_t sightings = 0;
};

// The readings of one person's name with the label positions of every sighting.
struct Candidate {
  std::vector<Variant> variants;
  std::vector<int32_t> xs;
  std::vector<int32_t> ys;

  // Most sightings, then the longer reading, then the later one.
  const Variant& best_variant() const {
    const Variant* best = &variants.front();
    for (const auto& variant : variants) {
      if (variant.sightings > best->sightings ||
          (variant.sightings == best->sightings && variant.characters >= best->characters)) {
        best = &variant;
      }
    }
    return *best;
  }
};

std::vector<Candidate> group_names(std::span<const FrameSample> samples) {
  std::vector<Candidate> groups;
  for (const auto& sample : samples) {
    for (const auto& tile : sample.tiles) {
      std::string name = cleaned_name(tile.name);
      if (name.empty()) continue;
      const std::u32string lowered = lowered_scalars(name);
      auto group = std::ranges::find_if(groups, [&](const Candidate& candidate) {
        return std::ranges::any_of(candidate.variants,
                                   [&](const Variant& variant) { return similar_lowered(variant.lowered, lowered); });
      });
      if (group == groups.end()) group = groups.insert(groups.end(), Candidate{});
      auto variant = std::ranges::find(group->variants, name, &Variant::name);
      if (variant == group->variants.end()) {
        const std::size_t characters = text::decode_utf8(name).size();
        variant = group->variants.insert(group->variants.end(), Variant{std::move(name), lowered, characters, 0});
      }
      ++variant->sightings;
      group->xs.push_back(tile.cx);
      group->ys.push_back(tile.cy);
    }
  }
  return groups;
}

bool near(int32_t value, int32_t centre) { return std::abs(int64_t{value} - centre) <= label_spread; }

std::vector<RosterEntry> roster_of(std::span<const Candidate> groups, std::size_t sample_count) {
  const uint64_t sighting_floor = std::max<uint64_t>(3, sample_count / 10);
  std::vector<RosterEntry> roster;
  for (const auto& group : groups) {
    const auto& name = group.best_variant().name;
    if (!plausible_person_name(name)) continue;
    const int32_t mx = median(group.xs);
    const int32_t my = median(group.ys);
    uint64_t count = 0;
    for (std::size_t i = 0; i < group.xs.size(); ++i) count += near(group.xs[i], mx) && near(group.ys[i], my);
    const uint64_t sightings = group.xs.size();
    if (count >= sighting_floor && 100 * count >= 60 * sightings) {
      roster.push_back(RosterEntry{name, static_cast<uint32_t>(count)});
    }
  }
  std::ranges::stable_sort(roster, std::greater{}, &RosterEntry::count);
  return roster;
}

// Squared distances in per-mille units; without a vertical highlight position only the horizontal distance
// counts, between tiles as well. Saturates instead of wrapping for positions far outside the frame.
class Distance {
 public:
  explicit Distance(bool vertical) : vertical_(vertical) {}

  uint64_t squared(int32_t ax, int32_t ay, int32_t bx, int32_t by) const {
    const uint64_t horizontal = square(int64_t{ax} - bx);
    if (!vertical_) return horizontal;
    const uint64_t vertical = square(int64_t{ay} - by);
    return horizontal > std::numeric_limits<uint64_t>::max() - vertical ? std::numeric_limits<uint64_t>::max()
                                                                          : horizontal + vertical;
  }

 private:
  static uint64_t square(int64_t difference) {
    const auto magnitude = static_cast<uint64_t>(difference < 0 ? -difference : difference);
    return magnitude * magnitude;  // below 2^64: positions differ by less than 2^32
  }
  bool vertical_;
};

// The square root cut to an integer, at most the largest 32-bit value.
int32_t whole_root(uint64_t squared) {
  constexpr uint64_t largest = std::numeric_limits<int32_t>::max();
  if (squared >= largest * largest) return static_cast<int32_t>(largest);
  // Below 2^62 from here, so the corrections cannot overflow.
  auto root = static_cast<uint64_t>(std::sqrt(static_cast<long double>(squared)));
  while (root * root > squared) --root;
  while ((root + 1) * (root + 1) <= squared) ++root;
  return static_cast<int32_t>(root);
}

// How close the highlight must be to the nearest label to count: half the usual gap between labels, at
// least 40; a lone label catches within 75.
int64_t catch_radius(std::span<const Tile> tiles, const Distance& distance) {
  if (tiles.size() == 1) return 75;
  std::vector<int32_t> gaps;
  gaps.reserve(tiles.size());
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    uint64_t nearest = std::numeric_limits<uint64_t>::max();
    for (std::size_t j = 0; j < tiles.size(); ++j) {
      if (j != i) nearest = std::min(nearest, distance.squared(tiles[i].cx, tiles[i].cy, tiles[j].cx, tiles[j].cy));
    }
    gaps.push_back(whole_root(nearest));
  }
  return std::max(median(gaps), 80) / 2;
}

// The speaker of the shortest span around `t`, the first among equals; null when none covers it.
const std::string* speaker_at(double t, std::span<const DiarSeg> spans) {
  const DiarSeg* found = nullptr;
  for (const auto& span : spans) {
    if (span.start <= t && t <= span.end && (found == nullptr || span.end - span.start < found->end - found->start)) {
      found = &span;
    }
  }
  return found ? &found->speaker : nullptr;
}

// The name the highlight of one frame points at; null when it points at no roster name.
const RosterEntry* voted_name(const FrameSample& sample, std::span<const RosterEntry> roster,
                              std::span<const std::u32string> lowered_roster) {
  if (sample.active_cx < 0 || sample.tiles.empty() || sample.accent_pm > max_accent_pm) return nullptr;
  const Distance distance(sample.active_cy >= 0);
  const Tile* nearest = nullptr;
  uint64_t nearest_squared = 0;
  for (const auto& tile : sample.tiles) {
    const uint64_t squared = distance.squared(sample.active_cx, sample.active_cy, tile.cx, tile.cy);
    if (nearest == nullptr || squared < nearest_squared) {
      nearest = &tile;
      nearest_squared = squared;
    }
  }
  const auto radius = static_cast<uint64_t>(catch_radius(sample.tiles, distance));
  if (nearest_squared > radius * radius) return nullptr;
  const std::u32string lowered = lowered_scalars(nearest->name);
  for (std::size_t i = 0; i < roster.size(); ++i) {
    if (similar_lowered(lowered_roster[i], lowered)) return &roster[i];
  }
  return nullptr;
}

struct NameVotes {
  std::string name;
  uint32_t votes = 0;
};

struct SpeakerVotes {
  std::string speaker;
  std::vector<NameVotes> names;  // in the order of their first vote
};

std::vector<SpeakerVotes> count_votes(std::span<const FrameSample> samples, std::span<const DiarSeg> spans,
                                      std::span<const RosterEntry> roster) {
  std::vector<std::u32string> lowered_roster;
  for (const auto& entry : roster) lowered_roster.push_back(lowered_scalars(entry.name));
  std::vector<SpeakerVotes> speakers;
  for (const auto& sample : samples) {
    const RosterEntry* name = voted_name(sample, roster, lowered_roster);
    if (name == nullptr) continue;
    const std::string* speaker = speaker_at(sample.t, spans);
    if (speaker == nullptr) continue;
    auto votes = std::ranges::find(speakers, *speaker, &SpeakerVotes::speaker);
    if (votes == speakers.end()) votes = speakers.insert(speakers.end(), SpeakerVotes{*speaker, {}});
    auto entry = std::ranges::find(votes->names, name->name, &NameVotes::name);
    if (entry == votes->names.end()) entry = votes->names.insert(votes->names.end(), NameVotes{name->name, 0});
    ++entry->votes;
  }
  return speakers;
}

std::vector<Attribution> attributions_of(std::vector<SpeakerVotes> speakers) {
  std::vector<Attribution> attributions;
  for (auto& speaker : speakers) {
    uint64_t total = 0;
    for (const auto& name : speaker.names) total += name.votes;
    if (total < 3) continue;
    std::ranges::stable_sort(speaker.names, std::greater{}, &NameVotes::votes);
    const uint32_t top = speaker.names[0].votes;
    const uint32_t second = speaker.names.size() > 1 ? speaker.names[1].votes : 0;
    const double share = static_cast<double>(top) / static_cast<double>(total);
    if (top - second < 2 || share < 0.6) continue;
    attributions.push_back(Attribution{speaker.speaker, speaker.names[0].name, share, top});
  }
  std::ranges::stable_sort(attributions, std::greater{}, &Attribution::votes);
  return attributions;
}

}  // namespace

bool plausible_person_name(std::string_view text) {
  const std::u32string trimmed = text::decode_utf8(text::trim_white_space(text));
  if (trimmed.size() < 3) return false;
  if (std::ranges::any_of(trimmed, [](char32_t c) { return c == U'-' || (c >= U'0' && c <= U'9'); })) return false;
  const auto words = words_of(trimmed);
  if (words.empty() || words.size() > 3) return false;
  return std::ranges::none_of(words, [](const std::u32string& word) {
    const std::string lowered = db::lower_case(text::encode_utf8(word));
    return std::ranges::find(control_words, lowered) != control_words.end();
  });
}

bool similar(std::string_view a, std::string_view b) { return similar_lowered(lowered_scalars(a), lowered_scalars(b)); }

int32_t median(std::span<const int32_t> values) {
  if (values.empty()) return 0;
  std::vector<int32_t> sorted(values.begin(), values.end());
  const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
  std::ranges::nth_element(sorted, middle);
  return *middle;
}

VideoResult attribute(std::span<const FrameSample> samples, std::span<const DiarSeg> spans) {
  if (samples.empty() || spans.empty()) return {};
  VideoResult result;
  result.roster = roster_of(group_names(samples), samples.size());
  result.attributions = attributions_of(count_votes(samples, spans, result.roster));
  return result;
}

}  // namespace minutari::summarize::video_names
