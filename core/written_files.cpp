#include "core/written_files.hpp"

#include <system_error>

namespace minutari {

WrittenFiles::~WrittenFiles() {
  if (kept_) return;
  for (const auto& file : files_) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
  }
}

}  // namespace minutari
