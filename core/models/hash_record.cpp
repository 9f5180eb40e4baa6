#include "core/models/hash_record.hpp"

#include "core/file_io.hpp"
#include "core/file_stamp.hpp"
#include "core/models/sha256.hpp"

#include <fmt/format.h>

#include <optional>
#include <sstream>
#include <string>
#include <system_error>

namespace minutari::models {
namespace {

struct Record {
  std::string sha256;
  FileStamp stamp;
};

std::optional<Record> read_record(const std::filesystem::path& file) {
  auto text = file_io::read_whole(hash_record_path(file));
  if (!text) return std::nullopt;
  std::istringstream in(*text);
  Record record;
  std::string digest;
  if (!(in >> digest >> record.stamp.size >> record.stamp.mtime_ns)) return std::nullopt;
  record.sha256 = as_sha256(digest);
  if (record.sha256.empty()) return std::nullopt;
  return record;
}

}  // namespace

std::filesystem::path hash_record_path(const std::filesystem::path& file) {
  auto record = file;
  record += ".sha256";
  return record;
}

void remember_sha256(const std::filesystem::path& file, std::string_view sha256) {
  const auto stamp = file_stamp(file);
  if (!stamp) return;
  (void)file_io::replace_atomically(hash_record_path(file),
                                    fmt::format("{} {} {}\n", sha256, stamp->size, stamp->mtime_ns));
}

void forget_sha256(const std::filesystem::path& file) {
  std::error_code ignored;
  std::filesystem::remove(hash_record_path(file), ignored);
}

OnDisk check_on_disk(const std::filesystem::path& file, std::string_view catalogue_sha256) {
  const auto record = read_record(file);
  if (record && file_stamp(file) == record->stamp) return OnDisk::unchanged;
  const std::string expected = record ? record->sha256 : as_sha256(catalogue_sha256);
  if (expected.empty()) return OnDisk::unknown;
  const auto actual = sha256_of_file(file);
  if (!actual || *actual != expected) return OnDisk::differs;
  remember_sha256(file, expected);
  return OnDisk::matches;
}

}  // namespace minutari::models
