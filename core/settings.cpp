#include "core/settings.hpp"

#include "core/file_io.hpp"
#include "core/log.hpp"
#include "core/paths.hpp"
#include "core/settings_json.hpp"

namespace minutari::settings {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view file_name = "settings.json";

struct Loaded {
  Settings settings;
  // Set when the file exists but is not a valid settings file.
  std::optional<fs::path> unreadable;
};

Loaded load_from_disk() {
  const auto folder = paths::app_support_dir();
  if (!folder) {
    MINUTARI_LOG_WARN("settings path resolve failed: {}", folder.error().text());
    return {};
  }
  const auto file = *folder / file_name;
  const auto text = file_io::read_whole(file);
  if (!text) return {};
  auto parsed = from_json_text(*text);
  if (!parsed) {
    // The defaults take the user's settings' place: said even before the logger is set up.
    log::report_unlost(log::Level::warn, log_target,
                       fmt::format("settings.json parse failed ({}): {}", file.string(), parsed.error().text()));
    return {.settings = {}, .unreadable = file};
  }
  return {.settings = std::move(*parsed), .unreadable = std::nullopt};
}

// The defaults replaced an invalid file, and the next save overwrites it: keep what the user had.
Status keep_copy_of_unreadable(const fs::path& file) {
  const auto content = file_io::read_whole(file);
  // Gone or no longer readable: there is nothing we could keep.
  if (!content) return {};
  auto copy = file;
  copy += ".bad";
  if (auto kept = file_io::replace_atomically(copy, *content); !kept) {
    return std::unexpected(std::move(kept.error()).context("keep unreadable settings as " + copy.string()));
  }
  MINUTARI_LOG_WARN("the unreadable settings file is kept as {}", copy.string());
  return {};
}

}  // namespace

std::string default_local_server_url() { return "http://127.0.0.1:1234/v1"; }
std::string default_openai_transcribe_model() { return "whisper-1"; }

Store::Store() {
  auto loaded = load_from_disk();
  cached_ = std::move(loaded.settings);
  unreadable_ = std::move(loaded.unreadable);
}

Settings Store::current() const {
  std::shared_lock lock(cache_lock_);
  return cached_;
}

Status Store::save(const Settings& settings) {
  std::lock_guard serial(save_lock_);
  return save_serialised(settings);
}

Status Store::update(const std::function<void(Settings&)>& change) {
  std::lock_guard serial(save_lock_);
  auto changed = current();
  change(changed);
  return save_serialised(changed);
}

Status Store::save_serialised(const Settings& settings) {
  const auto folder = paths::app_support_dir();
  if (!folder) return std::unexpected(folder.error());
  const auto file = *folder / file_name;
  MINUTARI_TRY_CTX(text, to_json_text(settings), "settings serialize");
  if (unreadable_) {
    if (auto kept = keep_copy_of_unreadable(*unreadable_); !kept) return kept;
    unreadable_.reset();
  }
  if (auto written = file_io::replace_atomically(file, text); !written) {
    return std::unexpected(std::move(written.error()).context("write " + file.string()));
  }
  std::unique_lock lock(cache_lock_);
  cached_ = settings;
  return {};
}

Store& CACHED() {
  // Never destroyed: detached threads may still read settings while the process exits.
  static Store* store = new Store();
  return *store;
}

Settings current() { return CACHED().current(); }
Status save(const Settings& settings) { return CACHED().save(settings); }
Status update(const std::function<void(Settings&)>& change) { return CACHED().update(change); }

Status set_onboarding_complete(bool done) {
  return update([done](Settings& s) { s.onboarding_complete = done; });
}
Status set_record_window(bool on) {
  return update([on](Settings& s) { s.record_window = on; });
}
Status set_semantic_search_enabled(bool on) {
  return update([on](Settings& s) { s.semantic_search_enabled = on; });
}
Status set_playback_cache_limit_bytes(uint64_t bytes) {
  return update([bytes](Settings& s) { s.playback_cache_limit_bytes = bytes; });
}

bool onboarding_complete() { return current().onboarding_complete; }
bool record_window() { return current().record_window; }
bool semantic_search_enabled() { return current().semantic_search_enabled; }
uint64_t playback_cache_limit_bytes() { return current().playback_cache_limit_bytes; }

}  // namespace minutari::settings
