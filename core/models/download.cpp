#include "core/models/download.hpp"

#include "core/http.hpp"
#include "core/log.hpp"
#include "core/models/hash_record.hpp"
#include "core/models/sha256.hpp"
#include "core/text.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <utility>

namespace minutari::models {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t chunk_bytes = 65536;
constexpr auto download_timeout = std::chrono::seconds(3600);

std::string errno_text(int error) { return std::error_code(error, std::generic_category()).message(); }

// One lock per temporary file, created on first use and kept for the process: two downloads writing
// one temporary file would interleave their bytes.
std::mutex& lock_for(const fs::path& temporary) {
  struct Registry {
    std::mutex guard;
    std::map<std::string, std::unique_ptr<std::mutex>> locks;
  };
  static auto* registry = new Registry;
  std::error_code error;
  fs::path key = fs::absolute(temporary, error);
  if (error) key = temporary;
  const std::lock_guard guard(registry->guard);
  auto& lock = registry->locks[key.lexically_normal().string()];
  if (!lock) lock = std::make_unique<std::mutex>();
  return *lock;
}

// The temporary file, written whole chunk by chunk.
class PartialFile {
 public:
  static Result<PartialFile> create(const fs::path& file) {
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) return fail(errno_text(errno));
    return PartialFile(descriptor);
  }
  PartialFile(PartialFile&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  PartialFile& operator=(PartialFile&&) = delete;
  ~PartialFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }

  Status write(std::span<const char> bytes) {
    while (!bytes.empty()) {
      const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        return fail(errno_text(errno));
      }
      bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
  }

  Status close() {
    const int result = ::close(std::exchange(descriptor_, -1));
    if (result != 0 && errno != EINTR) return fail(errno_text(errno));
    return {};
  }

 private:
  explicit PartialFile(int descriptor) : descriptor_(descriptor) {}
  int descriptor_;
};

// What one GET has learnt and written so far.
struct Transfer {
  std::optional<PartialFile> file;
  bool head_seen = false;
  // Set when one of our own callbacks ended the transfer: its error already says what failed.
  bool refused = false;
  uint64_t announced = 0;
  uint64_t expected = 0;
  uint64_t received = 0;
  Sha256 hash;
  std::string announced_sha256;
};

// The digest the host announces: the model hub sends it, quoted, as the X-Linked-Etag of a resolve address
// for every file it keeps in its large-file storage. A weak or other tag is no digest.
std::string announced_sha256(const std::vector<http::Header>& headers) {
  std::string found;
  for (const auto& header : headers) {
    if (!text::equals_ascii_case_insensitive(header.name, "X-Linked-Etag")) continue;
    std::string_view value = header.value;
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    found = as_sha256(value);
  }
  return found;
}

// The digest a download must have and who says so, or none.
struct ExpectedDigest {
  std::string sha256;
  std::string_view source;
};

ExpectedDigest expected_digest(const Transfer& transfer, std::string_view catalogue_sha256) {
  if (!transfer.announced_sha256.empty()) return {transfer.announced_sha256, "the host announced"};
  if (auto catalogue = as_sha256(catalogue_sha256); !catalogue.empty()) return {catalogue, "the catalogue gives"};
  return {};
}

std::unexpected<Error> length_mismatch(const fs::path& temporary, uint64_t size, uint64_t announced) {
  std::error_code ignored;
  fs::remove(temporary, ignored);
  return fail("downloaded " + std::to_string(size) + " bytes but Content-Length was " + std::to_string(announced));
}

// One GET into the temporary file and, when it passes every check, into place. `corrupt` is set when the bytes
// arrived whole but are not the file they should be.
Status fetch(const fs::path& destination, const std::string& address, uint64_t floor,
             std::string_view catalogue_sha256, const Progress& progress, bool& corrupt) {
  MINUTARI_TRY_CTX(client, http::Client::create({.timeout = download_timeout}), "model HTTP client");
  const fs::path temporary = temporary_path_for(destination);
  Transfer transfer;

  const auto on_head = [&](const http::ReplyHead& head) -> Status {
    transfer.head_seen = true;
    if (head.status >= 400 && head.status <= 599) {
      transfer.refused = true;
      return std::unexpected(Error(http::status_line(head.status)).context("model HTTP status"));
    }
    transfer.announced = head.content_length;
    transfer.announced_sha256 = announced_sha256(head.origin_headers);
    transfer.expected = head.content_length != 0 ? head.content_length : floor;
    auto file = PartialFile::create(temporary);
    if (!file) {
      transfer.refused = true;
      return std::unexpected(std::move(file.error()).context("create " + temporary.string()));
    }
    transfer.file.emplace(std::move(*file));
    return {};
  };
  const auto on_chunk = [&](std::span<const char> chunk) -> Status {
    if (auto written = transfer.file->write(chunk); !written) {
      transfer.refused = true;
      return std::unexpected(std::move(written.error()).context("write chunk"));
    }
    transfer.hash.update(chunk);
    transfer.received += chunk.size();
    if (transfer.expected != 0) {
      progress(static_cast<float>(std::min(1.0, static_cast<double>(transfer.received) / transfer.expected)));
    }
    return {};
  };

  if (auto fetched = client.get_streamed(address, on_head, on_chunk, chunk_bytes); !fetched) {
    if (transfer.refused) return fetched;
    if (!transfer.head_seen) return std::unexpected(std::move(fetched.error()).context("model HTTP GET"));
    // The connection ended before the announced length arrived: the body was cut short.
    if (transfer.announced != 0 && transfer.received < transfer.announced) {
      transfer.file.reset();
      return length_mismatch(temporary, transfer.received, transfer.announced);
    }
    return std::unexpected(std::move(fetched.error()).context("read body chunk"));
  }

  if (auto closed = transfer.file->close(); !closed) return closed;
  std::error_code error;
  const uint64_t size = fs::file_size(temporary, error);
  if (error) return fail(error.message());
  if (transfer.announced != 0 && size != transfer.announced) {
    return length_mismatch(temporary, size, transfer.announced);
  }
  if (size < floor) {
    fs::remove(temporary, error);
    return fail("downloaded " + std::to_string(size) + " bytes — below the " + std::to_string(floor) +
                " byte sanity floor");
  }
  const std::string actual = transfer.hash.finish();
  const auto expected = expected_digest(transfer, catalogue_sha256);
  if (!expected.sha256.empty() && actual != expected.sha256) {
    fs::remove(temporary, error);
    corrupt = true;
    // The digests help whoever reads the log; the user can only fetch the file again.
    MINUTARI_LOG_WARN("downloaded {}: its SHA-256 is {}, but {} {}", address, actual, expected.source,
                      expected.sha256);
    return fail(std::string(damaged_download));
  }
  if (expected.sha256.empty()) {
    MINUTARI_LOG_INFO("checked {} only against its size floor: no SHA-256 is known for it", destination.string());
  } else {
    MINUTARI_LOG_INFO("checked {} against the SHA-256 {}", destination.string(), expected.source);
  }
  fs::rename(temporary, destination, error);
  if (error) {
    return std::unexpected(
        Error(error.message()).context("rename " + temporary.string() + " → " + destination.string()));
  }
  // Kept even when nothing vouched for it: a later change to the file is then still noticed.
  remember_sha256(destination, actual);
  progress(1.0F);
  return {};
}

// A download whose bytes arrived damaged is fetched once more before the failure counts.
Status download(const fs::path& destination, const std::string& address, uint64_t floor,
                std::string_view catalogue_sha256, const Progress& progress) {
  bool corrupt = false;
  auto fetched = fetch(destination, address, floor, catalogue_sha256, progress, corrupt);
  if (fetched || !corrupt) return fetched;
  MINUTARI_LOG_WARN("{}, fetching {} again", fetched.error().text(), address);
  corrupt = false;
  return fetch(destination, address, floor, catalogue_sha256, progress, corrupt);
}

}  // namespace

void name_this_thread(const std::string& name) { pthread_setname_np(pthread_self(), name.substr(0, 15).c_str()); }

fs::path temporary_path_for(const fs::path& destination) {
  fs::path temporary = destination;
  return temporary.replace_extension("partial");
}

Status ensure(const fs::path& destination, const std::string& address, uint64_t floor, const Progress& progress,
              std::string_view catalogue_sha256) {
  const std::lock_guard guard(lock_for(temporary_path_for(destination)));
  std::error_code error;
  const uint64_t size = fs::file_size(destination, error);
  if (!error) {
    if (size < floor) {
      MINUTARI_LOG_WARN("model on disk is {} bytes, below the {} byte floor, re-downloading {}", size, floor,
                        destination.string());
    } else if (check_on_disk(destination, catalogue_sha256) == OnDisk::differs) {
      MINUTARI_LOG_WARN("model on disk no longer has its SHA-256, re-downloading {}", destination.string());
    } else {
      progress(1.0F);
      return {};
    }
    fs::remove(destination, error);
    forget_sha256(destination);
  }
  MINUTARI_LOG_INFO("downloading {} → {}", address, destination.string());
  return download(destination, address, floor, catalogue_sha256, progress);
}

Result<fs::path> ensure_file(const ModelFile& file, const Progress& progress) {
  auto destination = path_for(file);
  if (!destination) return destination;
  if (auto ensured = ensure(*destination, address_for(file), file.floor, progress, file.sha256); !ensured) {
    return std::unexpected(std::move(ensured.error()));
  }
  return destination;
}

Status fetch_file(const ModelFile& file, const Progress& progress) {
  if (auto ensured = ensure_file(file, progress); !ensured) return std::unexpected(std::move(ensured.error()));
  return {};
}

bool complete_on_disk(const ModelFile& file) {
  const auto path = path_for(file);
  if (!path) return false;
  std::error_code error;
  const uint64_t size = fs::file_size(*path, error);
  return !error && size >= file.floor;
}

uint64_t size_on_disk(const ModelFile& file) {
  const auto path = path_for(file);
  if (!path) return 0;
  std::error_code error;
  const uint64_t size = fs::file_size(*path, error);
  return error ? 0 : size;
}

}  // namespace minutari::models
