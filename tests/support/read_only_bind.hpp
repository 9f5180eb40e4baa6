#pragma once

#include <filesystem>
#include <string>

namespace minutari::test {

// A folder seen read-only through its path for the scope (a read-only bind mount of it over itself), as
// when the system remounts a disk read-only after an error. Files opened before stay writable through their
// descriptors, as they would not on a remounted disk; what is opened or checked by path afterwards sees a
// read-only file system. Mounting needs the right to mount (root, as the test machines run); without it
// `mounted` is false and `why` says what failed.
class ReadOnlyBind {
 public:
  explicit ReadOnlyBind(std::filesystem::path folder);
  ~ReadOnlyBind();
  ReadOnlyBind(const ReadOnlyBind&) = delete;
  ReadOnlyBind& operator=(const ReadOnlyBind&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why() const { return why_; }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace minutari::test
