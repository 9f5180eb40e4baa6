#include "core/db/db.hpp"
#include "core/log.hpp"
#include "core/paths.hpp"

#include <atomic>

namespace minutari::db {
namespace {

std::atomic<bool> read_only{false};

struct ProcessDatabase {
  Db* db = nullptr;
  std::optional<Error> error;
};

ProcessDatabase unavailable(Error error) {
  // Before the logger is set up this still reaches standard error, and the interface can show the error.
  log::report_fatal(log_target, error.text());
  return ProcessDatabase{nullptr, std::move(error)};
}

// The sweep deletes files, so it runs only on the library's own database and audio folder: never on a
// database named by the override (the demo library), whose meetings do not describe the audio folder.
bool is_main_library(const std::filesystem::path& database) {
  const auto root = paths::app_support_dir();
  return root && database == *root / "db.sqlite";
}

ProcessDatabase open_process_database() {
  auto path = paths::db_path();
  if (!path) return unavailable(std::move(path.error()).context("db path resolution failed"));
  const bool reader = read_only.load();
  auto opened = reader ? Db::open_read_only(*path) : Db::open(*path);
  if (!opened) return unavailable(std::move(opened.error()).context("db open failed (" + path->string() + ")"));
  MINUTARI_LOG_INFO("db opened at {}{}", path->string(), reader ? " for reading" : "");
  // Never destroyed: detached threads may still use it while the process exits.
  auto* db = new Db(std::move(*opened));
  if (!reader && is_main_library(*path)) {
    if (auto audio = paths::audio_dir()) reclaim_orphan_videos(*db, *audio);
  }
  return ProcessDatabase{db, std::nullopt};
}

const ProcessDatabase& process_database() {
  // Racing first callers wait for the one initialisation; the value never changes afterwards.
  static const ProcessDatabase* const state = new ProcessDatabase(open_process_database());
  return *state;
}

}  // namespace

void use_read_only_database() { read_only.store(true); }

bool reads_only() { return read_only.load(); }

Db* try_db() { return process_database().db; }

const Error* open_error() {
  const auto& state = process_database();
  return state.error ? &*state.error : nullptr;
}

}  // namespace minutari::db
