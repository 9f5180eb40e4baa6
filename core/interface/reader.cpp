#include "core/interface/reader.hpp"

#include "core/db/db.hpp"
#include "core/demo/demo.hpp"
#include "core/paths.hpp"

namespace minutari::interface {

CoreResult library_open_read_only(bool demo) {
  if (demo) {
    auto database = demo::database_path();
    if (!database) return {.message = database.error().text(), .ok = false};
    paths::set_db_path_override(*database);
  }
  db::use_read_only_database();
  if (const Error* failure = db::open_error()) return {.message = failure->text(), .ok = false};
  return {.message = {}, .ok = true};
}

}  // namespace minutari::interface
