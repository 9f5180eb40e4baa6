#include "core/audio/output_file.hpp"

#include "core/audio/thread_random.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fmt/format.h>
#include <string_view>
#include <utility>

namespace minutari::audio {

namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

// A temporary name is the destination's name, a dot, this many lower-case hexadecimal digits and the suffix.
constexpr std::size_t temporary_digits = 8;
constexpr std::string_view temporary_suffix = ".tmp";

bool is_temporary_name_of(std::string_view name, std::string_view destination) {
  if (name.size() != destination.size() + 1 + temporary_digits + temporary_suffix.size()) return false;
  if (!name.starts_with(destination) || name[destination.size()] != '.' || !name.ends_with(temporary_suffix))
    return false;
  const auto digits = name.substr(destination.size() + 1, temporary_digits);
  return std::ranges::all_of(digits, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

Error error_from(std::error_code code) { return Error(code.message()); }

Result<OutputFile> OutputFile::create(const std::filesystem::path& file) {
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor < 0) return std::unexpected(error_from(last_error()));
  return OutputFile(descriptor);
}

Result<OutputFile> OutputFile::open_existing(const std::filesystem::path& file) {
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
  if (descriptor < 0) return std::unexpected(error_from(last_error()));
  return OutputFile(descriptor);
}

OutputFile::OutputFile(OutputFile&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    close();
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

OutputFile::~OutputFile() { close(); }

std::error_code OutputFile::write_at(uint64_t offset, std::span<const std::byte> bytes) {
  if (descriptor_ < 0) return std::make_error_code(std::errc::bad_file_descriptor);
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(descriptor_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    if (written == 0) return std::make_error_code(std::errc::io_error);
    bytes = bytes.subspan(static_cast<std::size_t>(written));
    offset += static_cast<uint64_t>(written);
  }
  return {};
}

std::error_code OutputFile::sync() {
  if (descriptor_ < 0) return std::make_error_code(std::errc::bad_file_descriptor);
  if (::fsync(descriptor_) != 0) return last_error();
  return {};
}

std::error_code OutputFile::truncate(uint64_t length) {
  if (descriptor_ < 0) return std::make_error_code(std::errc::bad_file_descriptor);
  if (::ftruncate(descriptor_, static_cast<off_t>(length)) != 0) return last_error();
  return {};
}

std::error_code OutputFile::close() {
  if (descriptor_ < 0) return {};
  const int result = ::close(std::exchange(descriptor_, -1));
  // Linux releases the descriptor even when close reports EINTR; retrying could close another file.
  if (result != 0 && errno != EINTR) return last_error();
  return {};
}

PendingFile::PendingFile(std::filesystem::path destination) : destination_(std::move(destination)) {
  temporary_ = destination_;
  temporary_ += fmt::format(".{:0{}x}{}", thread_random_u32(), temporary_digits, temporary_suffix);
}

std::size_t PendingFile::remove_abandoned(const std::filesystem::path& destination) {
  const std::string name = destination.filename().native();
  std::size_t removed = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(destination.parent_path(), error)) {
    std::error_code ignored;
    if (!is_temporary_name_of(entry.path().filename().native(), name) || !entry.is_regular_file(ignored)) continue;
    if (std::filesystem::remove(entry.path(), ignored)) ++removed;
  }
  return removed;
}

PendingFile::~PendingFile() {
  if (committed_) return;
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
}

Status PendingFile::commit() {
  std::error_code code;
  std::filesystem::rename(temporary_, destination_, code);
  if (code) return std::unexpected(error_from(code));
  committed_ = true;
  return {};
}

}  // namespace minutari::audio
