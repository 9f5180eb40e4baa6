#pragma once

#include <sys/resource.h>

#include <cstdint>

namespace minutari::test {

// Files of this process may not grow past `bytes` while it lives: a write reaching past it is cut at the
// limit, and the next fails with EFBIG (the signal that would end the process is ignored meanwhile).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(int64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

}  // namespace minutari::test
