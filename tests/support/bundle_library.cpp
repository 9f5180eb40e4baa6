#include "tests/support/bundle_library.hpp"

#include "core/audio/opus_writer.hpp"
#include "tests/support/audio_signals.hpp"
#include "tests/support/process.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace minutari::test {
namespace {

void write_track(const std::filesystem::path& file, double hz) {
  ok(audio::mono16k_f32_to_opus(tone_f32(16000, hz, 0.3, 16000), file));
}

// Takes the archive path and a JSON file listing the entries.
constexpr std::string_view zip_writer_script = R"(
import json, struct, sys, zipfile, warnings
warnings.simplefilter("ignore")
entries = json.load(open(sys.argv[2]))
with zipfile.ZipFile(sys.argv[1], "w") as archive:
    for entry in entries:
        info = zipfile.ZipInfo(entry["name"], (1980, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED if entry["deflate"] else zipfile.ZIP_STORED
        if entry["symlink"]:
            info.create_system = 3
            info.external_attr = 0o120777 << 16
        data = open(entry["file"], "rb").read() if entry["file"] else entry["content"].encode()
        archive.writestr(info, data)
blob = bytearray(open(sys.argv[1], "rb").read())
for entry in entries:
    if not entry["declared_size"]:
        continue
    name = entry["name"].encode()
    for signature, name_at, size_at in ((b"PK\x03\x04", 30, 22), (b"PK\x01\x02", 46, 24)):
        at = blob.find(signature)
        while at >= 0 and blob[at + name_at:at + name_at + len(name)] != name:
            at = blob.find(signature, at + 1)
        struct.pack_into("<I", blob, at + size_at, entry["declared_size"])
open(sys.argv[1], "wb").write(blob)
)";

constexpr std::string_view zip_reader_script = R"(
import json, sys, zipfile, zlib
result = []
with zipfile.ZipFile(sys.argv[1]) as archive:
    for info in archive.infolist():
        try:
            archive.read(info)
            crc_ok = True
        except (zipfile.BadZipFile, zlib.error):
            crc_ok = False
        result.append({"name": info.filename, "method": info.compress_type, "date_time": list(info.date_time),
                       "extra": len(info.extra), "crc_ok": crc_ok})
print(json.dumps(result))
)";

std::string run_python(std::string_view script, const std::vector<std::string>& args) {
  std::vector<std::string> argv{"/usr/bin/python3", "-c", std::string(script)};
  argv.insert(argv.end(), args.begin(), args.end());
  const auto output = run_process(argv);
  if (output.exit_code != 0) throw std::runtime_error("python failed: " + output.err);
  return output.out;
}

}  // namespace

BundleLibrary::BundleLibrary() {
  std::filesystem::create_directories(audio());
  const auto clients = ok(db_.create_folder("Clients", std::nullopt));
  const auto acme = ok(db_.create_folder("Acme", clients));

  m1_ = {.id = "m1", .started_at = 1'700'000'000, .ended_at = 1'700'003'600, .app_bundle_id = "us.zoom.xos",
         .app_name = "Zoom", .title = "Weekly", .mic_path = (audio() / "m1.mic.opus").string(),
         .sys_path = (audio() / "m1.sys.opus").string(), .status = "done", .summary = "# Notes",
         .summary_source = "local", .folder_id = acme, .window_path = (audio() / "m1.window.mp4").string(),
         .window_title = "Zoom Meeting"};
  m2_ = {.id = "m2", .started_at = 1'600'000'000, .mic_path = (audio() / "m2.mic.opus").string(),
         .sys_path = (audio() / "m2.sys.opus").string(), .status = "failed", .error = "boom"};
  write_track(m1_.mic_path, 440);
  write_track(m1_.sys_path, 660);
  write_track(audio() / "m1.mic.clean.opus", 550);
  write_file(*m1_.window_path, "not really an mp4, copied byte for byte");
  write_track(m2_.mic_path, 330);
  write_track(m2_.sys_path, 220);
  ok(db_.insert_full_meeting(m1_));
  ok(db_.insert_full_meeting(m2_));

  const auto first = ok(db_.insert_segment("m1", 0, 1000, "Speaker 1", "hello there"));
  ok(db_.insert_segment("m1", 1000, 2000, std::nullopt, "no speaker"));
  const auto third = ok(db_.insert_segment("m1", 2000, 3000, "Anna", "bye"));
  ok(db_.insert_segment("m2", 0, 500, "Speaker 3", "other meeting"));
  const auto point = ok(db_.insert_action_point("m1", "send notes", "Anna"));
  ok(db_.mark_action_point_done(point, true));
  ok(db_.set_action_point_reminder_id(point, "reminder-1"));
  ok(db_.insert_action_point("m1", "book room", std::nullopt));
  const auto noted = ok(db_.insert_bookmark("m1", first, 100, 0, 5, "Speaker 1", "hello", std::nullopt));
  ok(db_.update_bookmark_note(noted, "greeting"));
  ok(db_.insert_bookmark("m1", third, 2100, std::nullopt, std::nullopt, "Anna", "bye", std::nullopt));
  ok(db_.insert_bookmark("m1", std::nullopt, 1500, std::nullopt, std::nullopt, std::nullopt, "loose", std::nullopt));
  ok(db_.add_tag_to_meeting("m1", ok(db_.upsert_tag("sales"))));
  ok(db_.add_tag_to_meeting("m1", ok(db_.upsert_tag("Q3"))));
  ok(db_.set_speaker_color("Speaker 1", "#3B82F6"));
  ok(db_.set_speaker_color("Anna", "#EF4444"));
  ok(db_.set_speaker_color("Speaker 3", "#10B981"));
  ok(db_.set_speaker_color("Nobody", "#000000"));
  const db::Participant participants[] = {{"Bob", 2}, {"Anna", 9}, {"Carl", 2}};
  ok(db_.replace_meeting_participants("m1", participants));
}

std::vector<std::string> BundleLibrary::audio_files() const {
  std::vector<std::string> names;
  for (const auto& file : std::filesystem::directory_iterator(audio())) names.push_back(file.path().filename());
  std::ranges::sort(names);
  return names;
}

void write_crafted_zip(const std::filesystem::path& archive, const std::vector<CraftedEntry>& entries) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& entry : entries) {
    list.push_back({{"name", entry.name},
                    {"content", entry.content},
                    {"file", entry.file.string()},
                    {"deflate", entry.deflate},
                    {"symlink", entry.symbolic_link},
                    {"declared_size", entry.declared_size}});
  }
  const auto description = archive.string() + ".entries.json";
  write_file(description, list.dump());
  run_python(zip_writer_script, {archive.string(), description});
  std::filesystem::remove(description);
}

std::vector<ZipEntryInfo> inspect_zip(const std::filesystem::path& archive) {
  std::vector<ZipEntryInfo> entries;
  for (const auto& entry : nlohmann::json::parse(run_python(zip_reader_script, {archive.string()}))) {
    entries.push_back({entry["name"], entry["method"], entry["date_time"].get<std::vector<int>>(), entry["extra"],
                       entry["crc_ok"]});
  }
  return entries;
}

}  // namespace minutari::test
