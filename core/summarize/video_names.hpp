#pragma once

#include "core/db/db.hpp"
#include "core/error.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Participants and speaker names read from a meeting's window video: the application samples frames, reads the
// name labels of the video tiles and where the active-speaker highlight is, and hands those samples over as
// JSON. The names seen often enough in one place become the meeting's participants; a name that the highlight
// ties clearly to one placeholder speaker's voice renames that speaker.
namespace minutari::summarize::video_names {

// One name label as read from a frame. Positions are per-mille of the frame's width and height.
struct Tile {
  std::string name;
  int32_t cx = 0;
  int32_t cy = 0;

  bool operator==(const Tile&) const = default;
};

// One analysed frame. `t` is in seconds on the transcript's time base; the highlight centre is -1 where the
// frame shows none; `accent_pm` is the per-mille share of pixels in the highlight colour.
struct FrameSample {
  double t = 0;
  int32_t active_cx = -1;
  int32_t active_cy = -1;
  int32_t accent_pm = 0;
  std::vector<Tile> tiles;

  bool operator==(const FrameSample&) const = default;
};

// A diarised stretch of speech, in seconds.
struct DiarSeg {
  std::string speaker;
  double start = 0;
  double end = 0;
};

// A person of the roster with the number of sightings near the usual place of their label.
struct RosterEntry {
  std::string name;
  uint32_t count = 0;

  bool operator==(const RosterEntry&) const = default;
};

struct Attribution {
  std::string speaker;
  std::string name;
  double confidence = 0;  // the name's share of the speaker's votes
  uint32_t votes = 0;

  bool operator==(const Attribution&) const = default;
};

struct VideoResult {
  std::vector<RosterEntry> roster;  // most sightings first
  std::vector<Attribution> attributions;  // most votes first
};

// Far above what the application sends (320 frames of a meeting's gallery), and low enough that the
// quadratic steps of `attribute` stay short whatever the text holds.
inline constexpr std::size_t max_samples_text_bytes = 8 << 20;
inline constexpr std::size_t max_samples = 1000;
inline constexpr std::size_t max_tiles = 20000;  // in all frames together
inline constexpr std::size_t max_tile_name_bytes = 128;

// Strict reading of the frame-sample JSON: an array of sample objects. A missing "t", "name" or "cx", a key
// given twice in a sample or tile, a wrong type, a fraction or an out-of-range number where a 32-bit integer
// belongs, ill-formed UTF-8 and anything beyond the limits above are errors. Unknown keys are skipped.
Result<std::vector<FrameSample>> parse_samples(std::string_view json);

// The roster and the speaker attributions of the samples against the diarised spans.
VideoResult attribute(std::span<const FrameSample> samples, std::span<const DiarSeg> spans);

// Whether a label could be a person's name rather than a control of the meeting application.
bool plausible_person_name(std::string_view text);

// Whether two readings are of the same name: equal or one a prefix of the other, ignoring case, or sharing
// 70 % of the shorter one's characters at the start when that has at least five.
bool similar(std::string_view a, std::string_view b);

// The upper median; 0 for no values.
int32_t median(std::span<const int32_t> values);

// Replaces the meeting's participants with the roster of the samples and renames its placeholder speakers
// that the samples name clearly (confidence 0.8 or more, a name no other placeholder is given). Gives the
// number of speakers renamed. A meeting without segments is left alone.
Result<unsigned> attribute_speakers_from_video(std::string_view meeting_id, std::string_view json);
// The same on the given store; "db unavailable" when there is none.
Result<unsigned> attribute_speakers_from_video(db::Db* database, std::string_view meeting_id, std::string_view json);

}  // namespace minutari::summarize::video_names
