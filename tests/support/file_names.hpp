#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace minutari::test {

// The names of the entries of a folder, sorted, to compare with an expected listing.
std::vector<std::string> sorted_file_names(const std::filesystem::path& folder);

}  // namespace minutari::test
