#include "core/audio/meeting_export.hpp"
#include "core/audio/opus_writer.hpp"
#include "core/db/db.hpp"
#include "core/file_io.hpp"
#include "core/paths.hpp"

#include "tests/support/audio_signals.hpp"
#include "tests/support/env.hpp"
#include "tests/support/own_process.hpp"
#include "tests/support/process.hpp"
#include "tests/support/temp_dir.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace minutari::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr int rate = 48000;

double seconds(const nlohmann::json& value) { return std::stod(value.get<std::string>()); }

// A meeting "m" whose microphone track lasts 2 s (mono) and system track 3 s (stereo), in a library of the case's
// own: the process opens its database once, so each case runs in a process of its own.
class MeetingExport : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!in_process_of_its_own()) GTEST_SKIP() << "run in a process of its own";
    const auto tracks = *paths::final_audio_paths_for("base");
    mic_ = tracks.mic;
    write_track(mic_, 2 * rate, 1, 440);
    write_track(tracks.sys, 3 * rate, 2, 1000);
    db_ = db::try_db();
    ASSERT_NE(db_, nullptr);
    ASSERT_TRUE(db_->insert_meeting("m", 1, mic_.string(), tracks.sys.string(), "done"));
  }

  void write_track(const fs::path& track, std::size_t frames, uint16_t channels, double hz) const {
    write_wav_i16(data_ / "in.wav", rate, channels, tone_i16(frames, channels, hz, 0.3));
    ASSERT_TRUE(audio::wav_to_opus(data_ / "in.wav", track));
  }

  // A window video of 2 s made by ffmpeg; `args` choose its codec.
  fs::path make_video(std::string_view name, std::vector<std::string> args) const {
    const auto video = data_ / name;
    std::vector<std::string> argv = {"/usr/bin/ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                     "testsrc=size=160x120:rate=10:duration=2"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back(video.string());
    const auto made = run_process(argv);
    EXPECT_EQ(made.exit_code, 0) << made.err;
    return video;
  }

  void use_window(const fs::path& video) { ASSERT_TRUE(db_->set_meeting_window_path("m", video.string())); }

  TempDir data_;
  ScopedEnv xdg_{"XDG_DATA_HOME", data_.path().string()};
  db::Db* db_ = nullptr;
  fs::path mic_;
};

TEST_F(MeetingExport, MixIsAsLongAsTheLongerTrackAndPrefersTheCleanedMicrophone) {
  const auto mix = audio::mixed_pcm_for("m");
  ASSERT_TRUE(mix) << mix.error().text();
  EXPECT_EQ(mix->samples.size(), 3u * rate);
  EXPECT_EQ(mix->meeting.id, "m");

  write_track(paths::clean_mic_path(mic_), 4 * rate, 1, 300);
  const auto cleaned = audio::mixed_pcm_for("m");
  ASSERT_TRUE(cleaned) << cleaned.error().text();
  EXPECT_EQ(cleaned->samples.size(), 4u * rate);
}

TEST_F(MeetingExport, Mp3IsMono48kAt128kAsLongAsTheMix) {
  write_track(paths::clean_mic_path(mic_), 4 * rate, 1, 300);
  const auto destination = data_ / "out.mp3";
  write_file(destination, "older export");
  const auto exported = audio::export_meeting_mp3("m", destination);
  ASSERT_TRUE(exported) << exported.error().text();

  const auto probe = ffprobe(destination);
  ASSERT_FALSE(probe.is_null());
  ASSERT_EQ(probe["streams"].size(), 1u);
  const auto& stream = probe["streams"][0];
  EXPECT_EQ(stream["codec_name"], "mp3");
  EXPECT_EQ(stream["channels"], 1);
  EXPECT_EQ(stream["sample_rate"], "48000");
  EXPECT_EQ(stream["bit_rate"], "128000");
  // The cleaned microphone track (4 s) is the longer one.
  EXPECT_NEAR(seconds(probe["format"]["duration"]), 4.0, 0.05);
  EXPECT_TRUE(fs::is_empty(*paths::audio_cache_dir()));
}

// Per video packet: size and checksum, as ffmpeg sees them without decoding.
std::vector<std::string> video_packet_sums(const fs::path& file) {
  const auto out = run_process({"/usr/bin/ffmpeg", "-v", "error", "-i", file.string(), "-map", "0:v:0", "-c", "copy",
                                "-f", "framemd5", "-"});
  EXPECT_EQ(out.exit_code, 0) << out.err;
  std::vector<std::string> sums;
  std::istringstream lines(out.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line[0] != '#') sums.push_back(line.substr(line.rfind(',', line.rfind(',') - 1) + 1));
  return sums;
}

TEST_F(MeetingExport, Mp4CopiesTheVideoAndCarriesTheWholeMixAsAac) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* codec;
    const char* tag;
  };
  // Both encoders use B-frames by default.
  const Case cases[] = {
      {"h264", {"-c:v", "libx264"}, "h264", "avc1"},
      {"hev1", {"-c:v", "libx265", "-tag:v", "hev1", "-x265-params", "log-level=error"}, "hevc", "hev1"},
      {"hvc1", {"-c:v", "libx265", "-tag:v", "hvc1", "-x265-params", "log-level=error"}, "hevc", "hvc1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto video = make_video(std::string(c.name) + ".window.mp4", c.args);
    use_window(video);
    const auto destination = data_ / (std::string(c.name) + ".export.mp4");
    const auto exported = audio::export_meeting_mp4("m", destination);
    ASSERT_TRUE(exported) << exported.error().text();

    const auto probe = ffprobe(destination);
    ASSERT_FALSE(probe.is_null());
    ASSERT_EQ(probe["streams"].size(), 2u);
    const auto& picture = probe["streams"][0];
    const auto& sound = probe["streams"][1];
    EXPECT_EQ(picture["codec_name"], c.codec);
    EXPECT_EQ(picture["codec_tag_string"], c.tag);
    EXPECT_EQ(sound["codec_name"], "aac");
    EXPECT_EQ(sound["profile"], "LC");
    EXPECT_EQ(sound["channels"], 1);
    EXPECT_EQ(sound["sample_rate"], "48000");
    // The mix lasts 3 s; dropping the encoder's held-back frames would cut about 40 ms.
    EXPECT_GE(seconds(sound["duration"]), 3.0);
    EXPECT_LT(seconds(sound["duration"]), 3.03);

    const auto sums = video_packet_sums(video);
    EXPECT_EQ(sums.size(), 20u);
    EXPECT_EQ(video_packet_sums(destination), sums);
  }
}

TEST_F(MeetingExport, RefusedInputsNameTheirFault) {
  const auto destination = data_ / "out.mp4";
  write_file(destination, "older export");
  EXPECT_EQ(audio::export_meeting_mp4("m", destination).error().text(),
            "meeting has no window recording to export as mp4");
  EXPECT_EQ(audio::export_meeting_mp4("nope", destination).error().text(), "meeting nope not found");
  EXPECT_EQ(audio::export_meeting_mp3("nope", data_ / "out.mp3").error().text(), "meeting nope not found");

  const std::pair<fs::path, std::string> videos[] = {
      {make_video("sound.mp4", {"-f", "lavfi", "-i", "sine=duration=1", "-map", "1:a", "-c:a", "aac"}),
       "no video track in capture"},
      {make_video("vp9.mp4", {"-c:v", "libvpx-vp9", "-deadline", "realtime"}),
       "unsupported window video codec vp9; cannot remux to mp4"},
      {data_ / "missing.mp4", "open " + (data_ / "missing.mp4").string() + ": No such file or directory"},
  };
  for (const auto& [video, message] : videos) {
    SCOPED_TRACE(video.filename());
    use_window(video);
    EXPECT_EQ(audio::export_meeting_mp4("m", destination).error().text(), message);
  }
  write_file(data_ / "text.mp4", "plain text");
  use_window(data_ / "text.mp4");
  EXPECT_THAT(audio::export_meeting_mp4("m", destination).error().text(),
              StartsWith("parse mp4 " + (data_ / "text.mp4").string() + ": "));
  EXPECT_EQ(file_io::read_whole(destination), "older export");
}

TEST_F(MeetingExport, AnUnwritableDestinationLeavesNoPartialFile) {
  use_window(make_video("h264.mp4", {"-c:v", "libx264"}));
  const auto folder = data_ / "exports";
  fs::create_directory(folder);
  for (const char* name : {"out.mp3", "out.mp4"}) {
    SCOPED_TRACE(name);
    const auto export_to = [&](const fs::path& destination) {
      return fs::path(name).extension() == ".mp3" ? audio::export_meeting_mp3("m", destination)
                                                  : audio::export_meeting_mp4("m", destination);
    };
    const auto missing = folder / "missing" / name;
    const auto refused = export_to(missing);
    ASSERT_FALSE(refused);
    EXPECT_THAT(refused.error().text(), HasSubstr(missing.string()));
    // A folder in the destination's place survives and the written file does not linger beside it.
    fs::create_directory(folder / name);
    EXPECT_FALSE(export_to(folder / name));
    EXPECT_TRUE(fs::is_directory(folder / name));
    fs::remove(folder / name);
    EXPECT_TRUE(fs::is_empty(folder));
  }
}

}  // namespace
}  // namespace minutari::test
