#include "tests/support/file_names.hpp"

#include <algorithm>

namespace minutari::test {

std::vector<std::string> sorted_file_names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace minutari::test
