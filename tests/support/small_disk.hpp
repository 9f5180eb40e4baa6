#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace minutari::test {

// A file system of `bytes` (tmpfs) mounted over a folder for the scope, so that a test can run a disk full.
// Mounting needs the right to mount (root, as the test machines run); without it `mounted` is false and
// `why` says what failed.
class SmallDisk {
 public:
  SmallDisk(std::filesystem::path folder, uint64_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }
  // Takes all the free space but `left` bytes with a file of its own.
  void fill_leaving(uint64_t left);
  uint64_t free_bytes() const;
  // Mounts it again read-only, as the kernel does after an error; false when that failed.
  bool make_read_only();

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace minutari::test
