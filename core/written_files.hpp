#pragma once

#include <filesystem>
#include <vector>

namespace minutari {

// The files a piece of work (an import) has written so far: removed when it gives up, which is when this
// guard goes out of scope before `keep`. After `keep` every file it lists stays, also those added later.
class WrittenFiles {
 public:
  WrittenFiles() = default;
  WrittenFiles(const WrittenFiles&) = delete;
  WrittenFiles& operator=(const WrittenFiles&) = delete;
  ~WrittenFiles();

  void add(std::filesystem::path file) { files_.push_back(std::move(file)); }
  void keep() { kept_ = true; }

 private:
  std::vector<std::filesystem::path> files_;
  bool kept_ = false;
};

}  // namespace minutari
