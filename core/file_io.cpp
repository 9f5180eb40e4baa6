#include "core/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>

namespace minutari::file_io {
namespace {

namespace fs = std::filesystem;

std::unexpected<Error> system_error(int code) {
  return std::unexpected(Error(std::error_code(code, std::system_category()).message()));
}

// Closes the descriptor on every path out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, so that a failing close is seen.
  int close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

// Where a write of `file` lands: through a symbolic link, its final target, so the link survives.
fs::path write_target(const fs::path& file) {
  std::error_code ec;
  if (!fs::is_symlink(file, ec)) return file;
  auto target = fs::weakly_canonical(file, ec);
  return ec ? file : target;
}

// Unique within the process as well as between processes, so concurrent writers never share one.
fs::path temporary_beside(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  auto temporary = target;
  temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
  return temporary;
}

Status write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    const auto written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return system_error(errno);
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

Status fill_temporary(const fs::path& temporary, const struct stat* existing, std::string_view content) {
  Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
  if (fd.get() < 0) return system_error(errno);
  if (existing != nullptr && ::fchmod(fd.get(), existing->st_mode & 07777) != 0) return system_error(errno);
  if (auto written = write_all(fd.get(), content); !written) return written;
  if (::fsync(fd.get()) != 0) return system_error(errno);
  if (fd.close() != 0) return system_error(errno);
  return {};
}

}  // namespace

Result<std::string> read_whole(const fs::path& file) {
  Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return system_error(errno);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const auto got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return system_error(errno);
    }
    if (got == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

Status replace_atomically(const fs::path& file, std::string_view content) {
  const auto target = write_target(file);
  struct stat existing{};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  // A rename would replace a read-only file without complaint; an in-place write would be refused.
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return system_error(errno);

  const auto temporary = temporary_beside(target);
  auto status = fill_temporary(temporary, exists ? &existing : nullptr, content);
  if (status && ::rename(temporary.c_str(), target.c_str()) != 0) status = system_error(errno);
  if (!status) ::unlink(temporary.c_str());
  return status;
}

}  // namespace minutari::file_io
