#include "core/transfer/zip_archive.hpp"

#include "core/audio/output_file.hpp"
#include "core/paths.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <array>
#include <cerrno>
#include <string>
#include <system_error>

namespace minutari::transfer {
namespace {

// DOS date and time words of 1980-01-01 00:00:00, the earliest a ZIP entry can carry: bundles of the same
// meetings are then the same bytes whenever they are made.
constexpr zip_uint16_t dos_date_1980 = 0x0021;
constexpr zip_uint16_t dos_time_midnight = 0x0000;

// Far more than any bundle holds (four entries per meeting); bounds the work spent on a hostile directory.
constexpr zip_int64_t max_entries = 100'000;
constexpr std::size_t copy_piece_bytes = 8192;

Error system_error(int code) { return audio::error_from(std::error_code(code, std::system_category())); }

Error archive_error(zip_t* archive) { return Error(zip_error_strerror(zip_get_error(archive))); }

Error libzip_error(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  Error result(zip_error_strerror(&error));
  zip_error_fini(&error);
  return result;
}

struct CloseDescriptor {
  int descriptor;
  ~CloseDescriptor() {
    if (descriptor >= 0) ::close(descriptor);
  }
};

struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Names from outside are only looked up, but one that could mean a place elsewhere is refused outright, so
// no later use of a name can ever turn into a path out of the library.
bool is_safe_entry_name(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

bool is_symbolic_link(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) return false;
  return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

Status check_entry_names(zip_t* archive) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count > max_entries) return fail("too many entries (" + std::to_string(count) + ")");
  for (zip_int64_t index = 0; index < count; ++index) {
    const char* raw = zip_get_name(archive, static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW);
    if (raw == nullptr) return std::unexpected(archive_error(archive));
    const std::string_view name(raw);
    if (!is_safe_entry_name(name)) return fail("unsafe entry name \"" + std::string(name) + "\"");
    if (is_symbolic_link(archive, static_cast<zip_uint64_t>(index))) {
      return fail("entry \"" + std::string(name) + "\" is a symbolic link");
    }
  }
  return {};
}

Status write_all(int descriptor, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(descriptor, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(system_error(errno));
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return {};
}

Status date_entry(zip_t* archive, zip_int64_t index) {
  if (zip_file_set_dostime(archive, static_cast<zip_uint64_t>(index), dos_time_midnight, dos_date_1980, 0) != 0)
    return std::unexpected(archive_error(archive));
  return {};
}

Result<uint64_t> locate(zip_t* archive, std::string_view entry) {
  const zip_int64_t index = zip_name_locate(archive, std::string(entry).c_str(), ZIP_FL_ENC_RAW);
  if (index < 0) return std::unexpected(archive_error(archive));
  return static_cast<uint64_t>(index);
}

// The index of an entry that the bundle must hold.
Result<uint64_t> locate_required(zip_t* archive, std::string_view entry) {
  return in_context(locate(archive, entry), "bundle entry " + std::string(entry) + " missing");
}

}  // namespace

void ZipDeleter::operator()(zip_t* archive) const { zip_discard(archive); }

Result<ZipWriter> zip_create(const std::filesystem::path& destination) {
  int code = 0;
  zip_t* archive = zip_open(destination.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (archive == nullptr) return std::unexpected(libzip_error(code));
  return ZipWriter{std::unique_ptr<zip_t, ZipDeleter>(archive), destination};
}

Result<bool> zip_add_file(ZipWriter& writer, std::string_view entry, const std::filesystem::path& source) {
  zip_t* archive = writer.archive.get();
  if (!paths::exists_following_links(source)) return false;
  // Opened here only to report an unreadable file now; libzip opens each file again when it copies it at
  // the end, so a bundle of many meetings never holds many files open.
  struct stat status {};
  {
    const CloseDescriptor probe{::open(source.c_str(), O_RDONLY | O_CLOEXEC)};
    if (probe.descriptor < 0 || ::fstat(probe.descriptor, &status) != 0)
      return std::unexpected(system_error(errno).context("open " + source.string()));
  }
  const std::string start_context = "zip start " + std::string(entry);
  if (static_cast<uint64_t>(status.st_size) > max_entry_bytes) {
    return std::unexpected(Error("Large file option has not been set").context("zip copy " + std::string(entry)));
  }
  zip_source_t* data = zip_file_source(archive, std::string(entry), source, static_cast<uint64_t>(status.st_size),
                                       writer.copy_failure);
  if (data == nullptr) return std::unexpected(archive_error(archive).context(start_context));
  const zip_int64_t index = zip_file_add(archive, std::string(entry).c_str(), data, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(data);
    return std::unexpected(archive_error(archive).context(start_context));
  }
  if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0) != 0)
    return std::unexpected(archive_error(archive).context(start_context));
  if (auto dated = date_entry(archive, index); !dated)
    return std::unexpected(std::move(dated.error()).context(start_context));
  return true;
}

Status zip_add_text(ZipWriter& writer, std::string_view entry, std::string_view text,
                    const TextEntryContexts& contexts) {
  zip_t* archive = writer.archive.get();
  zip_source_t* data = zip_source_buffer_create(nullptr, 0, 0, nullptr);
  if (data == nullptr) return std::unexpected(archive_error(archive).context(contexts.write));
  // The buffer source is written into once and then holds its own copy of the text.
  if (zip_source_begin_write(data) != 0 ||
      zip_source_write(data, text.data(), text.size()) != static_cast<zip_int64_t>(text.size()) ||
      zip_source_commit_write(data) != 0) {
    Error error(zip_error_strerror(zip_source_error(data)));
    zip_source_free(data);
    return std::unexpected(std::move(error).context(contexts.write));
  }
  const zip_int64_t index = zip_file_add(archive, std::string(entry).c_str(), data, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(data);
    return std::unexpected(archive_error(archive).context(contexts.start));
  }
  if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0) != 0)
    return std::unexpected(archive_error(archive).context(contexts.start));
  return in_context(date_entry(archive, index), contexts.start);
}

Status zip_finish(ZipWriter& writer) {
  zip_t* archive = writer.archive.get();
  if (zip_close(archive) != 0) {
    if (writer.copy_failure->has_value()) return std::unexpected(std::move(**writer.copy_failure));
    const bool not_created = zip_error_code_zip(zip_get_error(archive)) == ZIP_ER_TMPOPEN;
    return std::unexpected(archive_error(archive).context(not_created ? "create bundle " + writer.destination.string()
                                                                      : std::string("finish bundle")));
  }
  (void)writer.archive.release();
  return {};
}

Result<ZipReader> zip_open_bundle(const std::filesystem::path& bundle) {
  const int descriptor = ::open(bundle.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return std::unexpected(system_error(errno).context("open bundle " + bundle.string()));
  int code = 0;
  // On success libzip owns the descriptor.
  zip_t* archive = zip_fdopen(descriptor, ZIP_CHECKCONS, &code);
  if (archive == nullptr) {
    ::close(descriptor);
    // libzip's own words for it, "File already exists", would not say which file.
    Error error = code == ZIP_ER_EXISTS ? Error("duplicate entry names") : libzip_error(code);
    return std::unexpected(std::move(error).context("read bundle zip"));
  }
  ZipReader reader{std::unique_ptr<zip_t, ZipDeleter>(archive)};
  if (auto names = check_entry_names(archive); !names)
    return std::unexpected(std::move(names.error()).context("read bundle zip"));
  return reader;
}

Status zip_find(ZipReader& reader, std::string_view entry) {
  auto index = locate(reader.archive.get(), entry);
  if (!index) return std::unexpected(std::move(index.error()));
  return {};
}

Result<std::string> zip_read_text(ZipReader& reader, std::string_view entry, uint64_t max_bytes) {
  zip_t* archive = reader.archive.get();
  auto index = locate_required(archive, entry);
  if (!index) return std::unexpected(std::move(index.error()));
  // An entry that owns up to being too large is refused before any of it is inflated.
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, *index, 0, &stat) != 0) return std::unexpected(archive_error(archive));
  if ((stat.valid & ZIP_STAT_SIZE) && stat.size > max_bytes) {
    return fail("declares " + std::to_string(stat.size) + " bytes, more than " + std::to_string(max_bytes));
  }
  std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive, *index, 0));
  if (!file) return std::unexpected(archive_error(archive));
  // Nor is a smaller size trusted: reading stops one piece past the limit.
  std::string text;
  std::array<char, copy_piece_bytes> piece;
  for (;;) {
    const zip_int64_t got = zip_fread(file.get(), piece.data(), piece.size());
    if (got < 0) return std::unexpected(Error(zip_error_strerror(zip_file_get_error(file.get()))));
    if (got == 0) return text;
    text.append(piece.data(), static_cast<std::size_t>(got));
    if (text.size() > max_bytes) return fail("larger than " + std::to_string(max_bytes) + " bytes");
  }
}

Status zip_extract(ZipReader& reader, std::string_view entry, const std::filesystem::path& destination) {
  zip_t* archive = reader.archive.get();
  auto index = locate_required(archive, entry);
  if (!index) return std::unexpected(std::move(index.error()));
  const std::string extract_context = "extract " + std::string(entry);
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, *index, 0, &stat) != 0)
    return std::unexpected(archive_error(archive).context(extract_context));
  if (!(stat.valid & ZIP_STAT_SIZE) || stat.size > max_entry_bytes)
    return std::unexpected(Error("entry larger than a bundle may hold").context(extract_context));
  std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(archive, *index, 0));
  if (!file) return std::unexpected(archive_error(archive).context(extract_context));

  const CloseDescriptor output{::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666)};
  if (output.descriptor < 0) return std::unexpected(system_error(errno).context("create " + destination.string()));
  const auto failed = [&](Error error) {
    std::error_code ignored;
    std::filesystem::remove(destination, ignored);
    return std::unexpected(std::move(error).context(extract_context));
  };
  std::array<char, copy_piece_bytes> piece;
  uint64_t copied = 0;
  for (;;) {
    const zip_int64_t got = zip_fread(file.get(), piece.data(), piece.size());
    if (got < 0) return failed(Error(zip_error_strerror(zip_file_get_error(file.get()))));
    if (got == 0) break;
    copied += static_cast<uint64_t>(got);
    if (copied > stat.size) return failed(Error("entry holds more data than its header says"));
    if (auto written = write_all(output.descriptor, piece.data(), static_cast<std::size_t>(got)); !written)
      return failed(std::move(written.error()));
  }
  if (copied != stat.size) return failed(Error("entry holds less data than its header says"));
  return {};
}

}  // namespace minutari::transfer
