#pragma once

#include "core/error.hpp"

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// SHA-256 of model files, computed while their bytes stream in or read back from the disk.
namespace minutari::models {

class Sha256 {
 public:
  Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;
  ~Sha256();

  void update(std::span<const char> bytes);
  // The digest as 64 lower-case hexadecimal digits; the object is spent afterwards.
  std::string finish();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

// The file's digest; errors carry the system's message.
Result<std::string> sha256_of_file(const std::filesystem::path& file);

// The text as a digest in lower case when it is one (64 hexadecimal digits, of either case); "" otherwise.
std::string as_sha256(std::string_view text);

}  // namespace minutari::models
