#pragma once

#include "core/db/meeting.hpp"
#include "core/db/sqlite.hpp"

#include <optional>
#include <string>
#include <string_view>

// Reading meetings, shared by every query of the module that returns them.
namespace minutari::db {

// The columns of MeetingRow in field order, each prefixed by `table` and a dot when one is given
// ("m" -> "m.id, m.started_at, ...").
std::string meeting_columns(std::string_view table = {});

// A row selected with meeting_columns: NULL only in optional fields, no other storage class than the
// field's; anything else fails the read.
Result<MeetingRow> read_meeting(const sqlite::Statement& row);

// The meeting of that id, or none.
Result<std::optional<MeetingRow>> select_meeting(sqlite::Connection& connection, std::string_view id);

}  // namespace minutari::db
