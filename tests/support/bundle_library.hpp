#pragma once

#include "tests/support/store_fixture.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace minutari::test {

// A library in a temporary folder with real Opus tracks: meeting "m1" carries every kind of annotation
// (folder Clients/Acme, segments with speakers, a done action point with a reminder, bookmarks with and
// without a segment and a note, tags, participants, a cleaned microphone track and a window video); meeting
// "m2" has only its two tracks. The library also holds a colour for a label only m2's segment uses and one
// no segment uses.
class BundleLibrary : public StoreFixture {
 protected:
  BundleLibrary();

  std::filesystem::path audio() const { return dir_ / "audio"; }
  // Every regular file in the audio folder, by name.
  std::vector<std::string> audio_files() const;

  db::MeetingRow m1_;
  db::MeetingRow m2_;
};

// One entry of an archive made by Python's zipfile module: an implementation independent of libzip, which
// writes what libzip would refuse to (duplicate names, names with "..", symbolic links).
struct CraftedEntry {
  std::string name;
  std::string content;  // or, when `file` is set, that file's bytes
  std::filesystem::path file;
  bool deflate = false;
  bool symbolic_link = false;
  // When not 0, the size both headers declare in place of the true one.
  uint32_t declared_size = 0;
};
void write_crafted_zip(const std::filesystem::path& archive, const std::vector<CraftedEntry>& entries);

// Python zipfile's view of an archive: per entry its name, method, date and time, extra-field length and
// whether its CRC checks out; fails the test when Python cannot read it.
struct ZipEntryInfo {
  std::string name;
  int method = -1;
  std::vector<int> date_time;
  int extra_bytes = -1;
  bool crc_ok = false;
};
std::vector<ZipEntryInfo> inspect_zip(const std::filesystem::path& archive);

}  // namespace minutari::test
