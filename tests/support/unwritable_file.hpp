#pragma once

#include <filesystem>

namespace minutari::test {

// Makes an existing file refuse writes (a folder: no entry added, removed or renamed) for as long as it lives:
// read-only permission bits and, for root (which ignores those bits), the immutable attribute.
// `active()` is false when the file system refused that attribute.
class UnwritableFile {
 public:
  explicit UnwritableFile(std::filesystem::path file);
  ~UnwritableFile();
  UnwritableFile(const UnwritableFile&) = delete;
  UnwritableFile& operator=(const UnwritableFile&) = delete;

  bool active() const { return active_; }

 private:
  bool set_immutable(bool on) const;

  std::filesystem::path file_;
  bool immutable_ = false;
  bool active_ = false;
};

}  // namespace minutari::test
