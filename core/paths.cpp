#include "core/paths.hpp"

#include "core/paths_override.hpp"
#include "core/text.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <optional>
#include <system_error>

namespace minutari::paths {
namespace {

constexpr std::string_view library_folder_name = "Minutari";

std::mutex override_mutex;
std::optional<path> DB_PATH_OVERRIDE;
std::optional<path> AUDIO_DIR_OVERRIDE;

std::optional<path> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  path candidate(value);
  if (!candidate.is_absolute()) return std::nullopt;
  return candidate;
}

std::optional<path> home_dir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    // A relative HOME names no folder we could trust; it is not a reason to look elsewhere.
    path candidate(home);
    if (!candidate.is_absolute()) return std::nullopt;
    return candidate;
  }
  std::array<char, 4096> buffer{};
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || found->pw_dir[0] != '/') {
    return std::nullopt;
  }
  return path(found->pw_dir);
}

Result<path> created(path folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::unexpected(Error(ec.message()).context("create folder " + folder.string()));
  return folder;
}

// Earlier versions kept the playback copies in the library's audio folder as "cache"; they can all be made
// again, so the folder goes rather than being moved. Never when the cache folder itself lies inside it.
void drop_copies_kept_in_library(const path& audio, const path& cache) {
  const path old = audio / "cache";
  const path inside = cache.lexically_relative(old);
  if (!inside.empty() && *inside.begin() != "..") return;
  std::error_code ignored;
  std::filesystem::remove_all(old, ignored);
}

Result<path> library_subdir(std::string_view name) {
  auto root = app_support_dir();
  if (!root) return root;
  return created(*root / name);
}

// Step 1 of sanitising: separators become "-", control characters white space, wildcard and quoting
// characters vanish.
std::u32string map_characters(std::u32string_view scalars) {
  std::u32string mapped;
  mapped.reserve(scalars.size());
  for (char32_t c : scalars) {
    if (c == U'/' || c == U':' || c == U'\\') {
      mapped.push_back(U'-');
    } else if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) {
      mapped.push_back(U' ');
    } else if (std::u32string_view(U"*?\"<>|").find(c) == std::u32string_view::npos) {
      mapped.push_back(c);
    }
  }
  return mapped;
}

std::u32string collapse_white_space(std::u32string_view scalars) {
  std::u32string joined;
  bool pending_space = false;
  for (char32_t c : scalars) {
    if (text::is_white_space(c)) {
      pending_space = !joined.empty();
      continue;
    }
    if (pending_space) joined.push_back(U' ');
    pending_space = false;
    joined.push_back(c);
  }
  return joined;
}

template <class Strip>
void strip_ends(std::u32string& s, Strip strip) {
  std::size_t begin = 0;
  while (begin < s.size() && strip(s[begin])) ++begin;
  std::size_t end = s.size();
  while (end > begin && strip(s[end - 1])) --end;
  s = s.substr(begin, end - begin);
}

// At most `max_chars` characters whose UTF-8 form fits in `max_bytes`.
void truncate(std::u32string& s, std::size_t max_chars, std::size_t max_bytes) {
  std::size_t bytes = 0;
  std::size_t keep = 0;
  for (; keep < s.size() && keep < max_chars; ++keep) {
    std::string encoded;
    text::append_utf8(encoded, s[keep]);
    if (bytes + encoded.size() > max_bytes) break;
    bytes += encoded.size();
  }
  s.resize(keep);
}

bool is_white_space_or_dot(char32_t c) { return c == U'.' || text::is_white_space(c); }

std::string date_part(int64_t start) {
  const auto t = static_cast<std::time_t>(start);
  std::tm local{};
  std::array<char, 32> buffer{};
  if (localtime_r(&t, &local) == nullptr ||
      std::strftime(buffer.data(), buffer.size(), "%Y%m%d_%H%M", &local) == 0) {
    return "t" + std::to_string(start);
  }
  return buffer.data();
}

}  // namespace

bool exists_following_links(const path& file) {
  const auto& native = file.native();
  if (native.find('\0') != std::string::npos) return false;
  struct stat info{};
  return ::stat(native.c_str(), &info) == 0;
}

std::string path_text(const path& file) { return file.native(); }

std::string shown_path(const path& file) { return text::valid_utf8(file.native()); }

Result<path> library_dir() {
  auto data_home = absolute_env("XDG_DATA_HOME");
  if (!data_home) {
    auto home = home_dir();
    if (!home) return fail("could not resolve project directories on this OS");
    data_home = *home / ".local" / "share";
  }
  return *data_home / library_folder_name;
}

Result<path> app_support_dir() {
  auto folder = library_dir();
  if (!folder) return folder;
  return created(std::move(*folder));
}

Result<path> cache_dir() {
  auto cache_home = absolute_env("XDG_CACHE_HOME");
  if (!cache_home) {
    auto home = home_dir();
    if (!home) return fail("could not resolve project directories on this OS");
    cache_home = *home / ".cache";
  }
  return created(*cache_home / library_folder_name);
}

Result<path> models_dir() { return library_subdir("models"); }
Result<path> audio_dir() {
  {
    std::lock_guard lock(override_mutex);
    if (AUDIO_DIR_OVERRIDE) return created(*AUDIO_DIR_OVERRIDE);
  }
  return library_subdir("audio");
}
Result<path> demo_dir() { return library_subdir("demo"); }

Result<path> demo_audio_cache_dir() {
  auto cache = cache_dir();
  if (!cache) return cache;
  return *cache / "demo";
}

Result<path> audio_cache_dir() {
  auto audio = audio_dir();
  if (!audio) return audio;
  auto cache = cache_dir();
  if (!cache) return cache;
  drop_copies_kept_in_library(*audio, *cache);
  bool demo = false;
  {
    std::lock_guard lock(override_mutex);
    demo = AUDIO_DIR_OVERRIDE.has_value();
  }
  // The demo library's copies apart, so that neither library's bound ever removes the other's.
  if (!demo) return cache;
  auto demo_cache = demo_audio_cache_dir();
  if (!demo_cache) return demo_cache;
  return created(std::move(*demo_cache));
}

Result<path> db_path() {
  {
    std::lock_guard lock(override_mutex);
    if (DB_PATH_OVERRIDE) {
      path database = *DB_PATH_OVERRIDE;
      if (database.has_parent_path()) {
        // Opening the database reports a folder that cannot be made.
        std::error_code ignored;
        std::filesystem::create_directories(database.parent_path(), ignored);
      }
      return database;
    }
  }
  auto root = app_support_dir();
  if (!root) return root;
  return *root / "db.sqlite";
}

void set_db_path_override(path database) {
  std::lock_guard lock(override_mutex);
  DB_PATH_OVERRIDE = std::move(database);
}

void set_audio_dir_override(path folder) {
  std::lock_guard lock(override_mutex);
  AUDIO_DIR_OVERRIDE = std::move(folder);
}

Result<TrackPaths> audio_paths_for(std::string_view meeting_id) {
  auto audio = audio_dir();
  if (!audio) return std::unexpected(std::move(audio.error()));
  const std::string id(meeting_id);
  return TrackPaths{*audio / (id + ".mic.wav"), *audio / (id + ".sys.wav")};
}

Result<TrackPaths> final_audio_paths_for(std::string_view base) {
  auto audio = audio_dir();
  if (!audio) return std::unexpected(std::move(audio.error()));
  const std::string name(base);
  return TrackPaths{*audio / (name + ".mic.opus"), *audio / (name + ".sys.opus")};
}

path clean_mic_path(const path& mic_track) {
  return mic_track.parent_path() / (mic_track.stem().string() + ".clean.opus");
}

path playback_mic_track(const path& mic_track) {
  auto clean = clean_mic_path(mic_track);
  return exists_following_links(clean) ? clean : mic_track;
}

std::string sanitize_name_component(std::string_view raw) {
  auto scalars = collapse_white_space(map_characters(text::decode_utf8(raw)));
  strip_ends(scalars, is_white_space_or_dot);
  truncate(scalars, 60, std::u32string::npos);
  strip_ends(scalars, text::is_white_space);
  return text::encode_utf8(scalars);
}

std::string recording_basename(int64_t start_unix_seconds, std::string_view title, std::string_view topic) {
  std::string base = date_part(start_unix_seconds);
  for (std::string_view part : {title, topic}) {
    const auto sanitised = sanitize_name_component(part);
    if (!sanitised.empty()) base += "_" + sanitised;
  }
  if (base.size() <= max_basename_bytes) return base;
  auto scalars = text::decode_utf8(base);
  truncate(scalars, std::u32string::npos, max_basename_bytes);
  strip_ends(scalars, [](char32_t c) { return c == U'_' || text::is_white_space(c); });
  return text::encode_utf8(scalars);
}

std::string unique_opus_basename(const path& folder, std::string_view base) {
  static constexpr std::array<std::string_view, 4> track_suffixes{".mic.opus", ".sys.opus", ".mic.clean.opus",
                                                                 ".window.mp4"};
  const auto taken = [&](const std::string& candidate) {
    for (auto suffix : track_suffixes) {
      if (exists_following_links(folder / (candidate + std::string(suffix)))) return true;
    }
    return false;
  };
  std::string candidate(base);
  // Counting on past 9999 rather than reusing a taken name: reuse would overwrite a meeting's tracks.
  for (unsigned n = 2; taken(candidate); ++n) candidate = std::string(base) + " (" + std::to_string(n) + ")";
  return candidate;
}

}  // namespace minutari::paths
