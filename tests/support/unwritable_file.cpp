#include "tests/support/unwritable_file.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace minutari::test {

namespace fs = std::filesystem;

UnwritableFile::UnwritableFile(fs::path file) : file_(std::move(file)) {
  auto read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  // A folder keeps its search bits: what is inside stays reachable, only its entries cannot change.
  if (fs::is_directory(file_)) read_only |= fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  fs::permissions(file_, read_only);
  if (::geteuid() != 0) {
    active_ = true;
    return;
  }
  immutable_ = set_immutable(true);
  active_ = immutable_;
}

UnwritableFile::~UnwritableFile() {
  if (immutable_) set_immutable(false);
  std::error_code ignored;
  fs::permissions(file_, fs::perms::owner_write, fs::perm_options::add, ignored);
}

bool UnwritableFile::set_immutable(bool on) const {
  const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

}  // namespace minutari::test
