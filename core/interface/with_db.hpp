#pragma once

#include "core/db/db.hpp"
#include "core/interface/core_result.hpp"
#include "core/interface/reader.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// How interface calls meet the database: a missing database or a failed query becomes the call's empty
// answer, or "db unavailable" and the error's text for a changing call.
namespace minutari::interface {

inline constexpr std::string_view db_unavailable = "db unavailable";

// The query's value; on failure, or without a database, the value type's empty answer, the failure kept for
// a caller that must tell it from an empty library (library_take_read_error).
template <class Query>
auto read_or_empty(Query query) -> typename std::invoke_result_t<Query, db::Db&>::value_type {
  db::Db* db = db::try_db();
  if (db == nullptr) {
    const Error* failure = db::open_error();
    note_read_failure(failure != nullptr ? *failure : Error(std::string(db_unavailable)));
    return {};
  }
  auto result = query(*db);
  if (!result) {
    note_read_failure(result.error());
    return {};
  }
  return std::move(*result);
}

// The call's result (its value written by `payload`), or "db unavailable" without calling it.
template <class Apply, class... Payload>
CoreResult on_database(Apply apply, Payload... payload) {
  db::Db* db = db::try_db();
  if (db == nullptr) return {.message = std::string(db_unavailable), .ok = false};
  return core_result(apply(*db), payload...);
}

// Success, or the failure's whole text.
template <class Change>
CoreResult change(Change apply) {
  return on_database(apply);
}

// Success with the new id in decimal, or the failure's whole text.
template <class Create>
CoreResult create(Create apply) {
  return on_database(apply, [](int64_t id) { return decimal(id); });
}

// 0 or less is no folder.
inline std::optional<int64_t> folder_or_none(int64_t id) { return id > 0 ? std::optional(id) : std::nullopt; }

}  // namespace minutari::interface
