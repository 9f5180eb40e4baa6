#pragma once

#include <filesystem>

namespace minutari::test {

// A fresh folder under the system's temporary folder, removed with everything in it at scope exit.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& child) const { return path_ / child; }

 private:
  std::filesystem::path path_;
};

// Creates (or truncates) a file with the given content.
void write_file(const std::filesystem::path& file, std::string_view content = "");

}  // namespace minutari::test
