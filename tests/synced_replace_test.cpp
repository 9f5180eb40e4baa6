// A file replaced through a temporary one is on the disk before it takes the old one's name: otherwise a crash
// soon after can leave an empty or partial file where the old one was. Nothing on the file system shows a
// missing sync while the machine keeps running, so this program stands in for the C library's fsync,
// fdatasync and rename (its own definitions come before the library's) and notes which file each reached.
#include "core/audio/opus_writer.hpp"
#include "core/file_io.hpp"

#include "tests/support/audio_signals.hpp"
#include "tests/support/temp_dir.hpp"

#include <dlfcn.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A file as the disk knows it, whatever names it has had.
struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  bool operator==(const Identity&) const = default;
};

struct Noted {
  enum Kind { sync, rename } kind;
  Identity file;
  std::string to;  // a rename's new name
};

std::mutex noting;
std::vector<Noted>* notes = nullptr;  // while a test listens

void note(Noted::Kind kind, const struct stat& file, std::string to = {}) {
  const std::lock_guard lock(noting);
  if (notes != nullptr) notes->push_back({kind, {file.st_dev, file.st_ino, file.st_size}, std::move(to)});
}

template <typename Function>
Function* next_definition(const char* name) {
  return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

int note_sync(int fd, int (*real)(int)) {
  const int result = real(fd);
  if (struct stat file{}; result == 0 && ::fstat(fd, &file) == 0) note(Noted::sync, file);
  return result;
}

}  // namespace

extern "C" int fsync(int fd) {
  static auto* const real = next_definition<int(int)>("fsync");
  return note_sync(fd, real);
}

extern "C" int fdatasync(int fd) {
  static auto* const real = next_definition<int(int)>("fdatasync");
  return note_sync(fd, real);
}

extern "C" int rename(const char* from, const char* to) noexcept {
  static auto* const real = next_definition<int(const char*, const char*)>("rename");
  struct stat file{};
  const bool known = ::stat(from, &file) == 0;
  const int result = real(from, to);
  if (known && result == 0) note(Noted::rename, file, to);
  return result;
}

namespace minutari::test {
namespace {

namespace fs = std::filesystem;

// What `replace` did to the file system, in order.
std::vector<Noted> noted_while(const std::function<void()>& replace) {
  std::vector<Noted> seen;
  {
    const std::lock_guard lock(noting);
    notes = &seen;
  }
  replace();
  const std::lock_guard lock(noting);
  notes = nullptr;
  return seen;
}

// Empty when the file renamed to `file` was synced, as it was then, before the rename.
std::string missing_sync(const std::vector<Noted>& seen, const fs::path& file) {
  std::vector<Identity> synced;
  for (const Noted& step : seen) {
    if (step.kind == Noted::sync) synced.push_back(step.file);
    if (step.kind != Noted::rename || step.to != file.native()) continue;
    if (std::ranges::find(synced, step.file) != synced.end()) return {};
    return "renamed to " + file.string() + " before what it holds was synced";
  }
  return "nothing was renamed to " + file.string();
}

TEST(SyncedReplace, TheNewFileIsSyncedBeforeItTakesTheOldOnesName) {
  TempDir dir;
  write_wav_i16(dir / "in.wav", 48000, 1, tone_i16(48000, 1, 440, 0.3));
  const struct {
    const char* writer;
    fs::path file;
    std::function<void()> replace;
  } writers[] = {
      {"whole-file replace", dir / "settings.json",
       [&] { ASSERT_TRUE(file_io::replace_atomically(dir / "settings.json", "{\"new\": true}")); }},
      {"Opus track", dir / "track.opus", [&] { ASSERT_TRUE(audio::wav_to_opus(dir / "in.wav", dir / "track.opus")); }},
  };
  for (const auto& test : writers) {
    SCOPED_TRACE(test.writer);
    write_file(test.file, "the old content");
    EXPECT_EQ(missing_sync(noted_while(test.replace), test.file), "");
  }
}

}  // namespace
}  // namespace minutari::test
