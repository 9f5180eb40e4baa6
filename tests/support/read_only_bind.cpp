#include "tests/support/read_only_bind.hpp"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace minutari::test {

ReadOnlyBind::ReadOnlyBind(std::filesystem::path folder) : folder_(std::move(folder)) {
  if (::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    why_ = std::string("bind mount: ") + std::strerror(errno);
    return;
  }
  // A bind mount takes its read-only flag only from a remount of its own.
  if (::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    why_ = std::string("remount read-only: ") + std::strerror(errno);
    ::umount2(folder_.c_str(), MNT_DETACH);
    return;
  }
  mounted_ = true;
}

ReadOnlyBind::~ReadOnlyBind() {
  if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

}  // namespace minutari::test
