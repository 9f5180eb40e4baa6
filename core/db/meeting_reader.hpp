#pragma once

#include "core/db/meeting.hpp"
#include "core/db/sqlite.hpp"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// Reading meetings, shared by every query of the module that returns them.
namespace minutari::db {

// The columns of MeetingRow in field order, each prefixed by `table` and a dot when one is given
// ("m" -> "m.id, m.started_at, ...").
std::string meeting_columns(std::string_view table = {});

// The SQL condition that `column` holds one of `statuses` (SQL values: literals such as 'done', or parameters),
// however another program stored it: SQL never finds a BLOB equal to a text, so a status stored as a BLOB of
// the same bytes is matched as such. An IN list keeps the column's index usable, where CAST(column AS TEXT)
// would read every row.
std::string status_in(std::string_view column, std::initializer_list<std::string_view> statuses);

// A row selected with meeting_columns: NULL only in optional fields, no other storage class than the
// field's; anything else fails the read.
Result<MeetingRow> read_meeting(const sqlite::Statement& row);

// The SQL condition that read_meeting can read the meeting of `table` (or of the only meetings table when
// none is given), made from the same storage classes: a count that holds to it counts exactly the meetings a
// list can show, without reading them.
std::string readable_meeting(std::string_view table = {});

// The meeting of that id, or none.
Result<std::optional<MeetingRow>> select_meeting(sqlite::Connection& connection, std::string_view id);

}  // namespace minutari::db
