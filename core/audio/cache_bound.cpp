#include "core/audio/cache_bound.hpp"

#include "core/log.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <system_error>
#include <vector>

namespace minutari::audio {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view log_target = "minutari_core::audio::playback";

struct CachedFile {
  fs::path path;
  timespec used{};
  uint64_t size = 0;
};

bool used_before(const CachedFile& a, const CachedFile& b) {
  return a.used.tv_sec != b.used.tv_sec ? a.used.tv_sec < b.used.tv_sec : a.used.tv_nsec < b.used.tv_nsec;
}

std::vector<CachedFile> cached_files(const fs::path& folder) {
  std::vector<CachedFile> files;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    struct stat status {};
    if (::lstat(entry->path().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    files.push_back({entry->path(), status.st_atim, static_cast<uint64_t>(status.st_size)});
  }
  return files;
}

}  // namespace

void mark_used(const fs::path& copy) {
  // The access time only: the modification time still tells when the copy was made.
  const std::array<timespec, 2> times{timespec{0, UTIME_NOW}, timespec{0, UTIME_OMIT}};
  ::utimensat(AT_FDCWD, copy.c_str(), times.data(), 0);
}

void keep_within(const fs::path& folder, uint64_t limit, const fs::path& keep) {
  std::vector<CachedFile> files = cached_files(folder);
  uint64_t total = 0;
  for (const auto& file : files) total += file.size;
  std::ranges::sort(files, used_before);
  for (const auto& file : files) {
    if (total <= limit) break;
    if (file.path == keep) continue;
    std::error_code error;
    if (fs::remove(file.path, error)) {
      total -= file.size;
    } else if (error) {
      MINUTARI_LOG_WARN("could not remove playback copy {}: {}", file.path.string(), error.message());
    }
  }
}

}  // namespace minutari::audio
