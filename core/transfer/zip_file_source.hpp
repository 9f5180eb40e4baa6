#pragma once

#include "core/error.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

typedef struct zip zip_t;
typedef struct zip_source zip_source_t;

// A media file as the data of a stored entry, read only when the archive is finished. libzip would report a
// read that fails then as the archive's failure; this source keeps the failure with the entry's name, so the
// error names the file that could not be copied.
namespace minutari::transfer {

// The first copy that failed while an archive was being finished: its error, under "zip copy <entry>".
using CopyFailure = std::shared_ptr<std::optional<Error>>;

// Reads `size` bytes of `file` (its size when added). Null, with the archive's error set, when libzip refuses.
zip_source_t* zip_file_source(zip_t* archive, const std::string& entry, const std::filesystem::path& file,
                              uint64_t size, CopyFailure failure);

}  // namespace minutari::transfer
