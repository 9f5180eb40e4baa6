#include "tests/support/small_disk.hpp"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace minutari::test {

SmallDisk::SmallDisk(std::filesystem::path folder, uint64_t bytes) : folder_(std::move(folder)) {
  std::filesystem::create_directories(folder_);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
  if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    why_ = std::string("mount tmpfs: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

SmallDisk::~SmallDisk() {
  // Lazily: a file the application still holds open must not keep the folder mounted.
  if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

uint64_t SmallDisk::free_bytes() const {
  struct statvfs stats {};
  if (::statvfs(folder_.c_str(), &stats) != 0) return 0;
  return static_cast<uint64_t>(stats.f_bavail) * stats.f_frsize;
}

bool SmallDisk::make_read_only() {
  return ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
}

// The program under test may write while the disk is filled: space it takes between reading what is free and
// taking it makes that allocation fail whole, so the filler asks again for what is free then.
void SmallDisk::fill_leaving(uint64_t left) {
  const auto filler = folder_ / ".filler";
  const int file = ::open(filler.c_str(), O_WRONLY | O_CREAT, 0600);
  if (file < 0) throw std::runtime_error("cannot create " + filler.string());
  int allocated = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const uint64_t free = free_bytes();
    if (free <= left) break;
    allocated = ::posix_fallocate(file, ::lseek(file, 0, SEEK_END), static_cast<off_t>(free - left));
    if (allocated != ENOSPC) break;
  }
  ::close(file);
  if (allocated != 0 && free_bytes() > left) throw std::runtime_error(std::string("fallocate: ") + std::strerror(allocated));
}

}  // namespace minutari::test
