#pragma once

#include "core/db/db.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// How long listed meetings play, as the library keeps it: a list of thousands of meetings opens none of their
// tracks, and only looks at their stamps (size and modification time). A done meeting without a stored length
// (one recorded or imported by a build that kept none, or whose tracks, their stamps or its times changed
// since) is measured from its tracks, within a bounded time per read, and the length is stored with the
// stamps of the tracks it came from where this process writes the library. One that is left over for want of
// time, or whose tracks cannot be measured (their folder away), gives end − start meanwhile, which is never
// stored, and is measured at a later read.
namespace minutari::interface {

// Notes the lengths of `rows`, just read from `db`, for known_duration_secs.
void know_lengths(db::Db& db, const std::vector<db::MeetingRow>& rows);

// Measures and keeps the lengths of meetings whose tracks were just written (a recording saved, a recording or
// a bundle imported), so that no later list opens their tracks; where this process only reads the library,
// notes them for its own reads.
void keep_lengths(std::span<const std::string> meeting_ids);

// The length noted for the meeting while its start, end and tracks are still these; none for a meeting no
// read has noted (meeting_duration_secs measures it then).
std::optional<int64_t> known_duration_secs(std::string_view meeting_id, int64_t started_at, int64_t ended_at,
                                           std::string_view mic_track, std::string_view sys_track);

}  // namespace minutari::interface
