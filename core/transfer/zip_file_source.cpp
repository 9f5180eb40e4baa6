#include "core/transfer/zip_file_source.hpp"

#include "core/audio/output_file.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace minutari::transfer {
namespace {

struct FileSource {
  std::string entry;
  std::filesystem::path file;
  uint64_t size = 0;
  CopyFailure failure;
  int descriptor = -1;
  uint64_t copied = 0;
  zip_error_t error{};

  // Tells libzip the copy failed and keeps the first such failure for the archive's caller.
  zip_int64_t failed(int libzip_code, int system_code) {
    zip_error_set(&error, libzip_code, system_code);
    if (!failure->has_value()) {
      *failure = audio::error_from(std::error_code(system_code, std::system_category())).context("zip copy " + entry);
    }
    return -1;
  }

  zip_int64_t open() {
    descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return failed(ZIP_ER_OPEN, errno);
    copied = 0;
    return 0;
  }

  zip_int64_t read(void* data, zip_uint64_t length) {
    const auto wanted = static_cast<std::size_t>(std::min<uint64_t>(length, size - copied));
    if (wanted == 0) return 0;
    for (;;) {
      const ssize_t got = ::read(descriptor, data, wanted);
      if (got >= 0) {
        copied += static_cast<uint64_t>(got);
        return got;
      }
      if (errno != EINTR) return failed(ZIP_ER_READ, errno);
    }
  }

  void close() {
    if (descriptor >= 0) ::close(descriptor);
    descriptor = -1;
  }
};

zip_int64_t serve(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* source = static_cast<FileSource*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      return source->open();
    case ZIP_SOURCE_READ:
      return source->read(data, length);
    case ZIP_SOURCE_CLOSE:
      source->close();
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      // A known size keeps the entry out of the large-file format.
      stat->size = source->size;
      stat->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
      source->close();
      zip_error_fini(&source->error);
      delete source;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

}  // namespace

zip_source_t* zip_file_source(zip_t* archive, const std::string& entry, const std::filesystem::path& file,
                              uint64_t size, CopyFailure failure) {
  auto* state = new FileSource{.entry = entry, .file = file, .size = size, .failure = std::move(failure)};
  zip_error_init(&state->error);
  zip_source_t* source = zip_source_function(archive, serve, state);
  if (source == nullptr) {
    zip_error_fini(&state->error);
    delete state;
  }
  return source;
}

}  // namespace minutari::transfer
