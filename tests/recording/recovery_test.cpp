// Recordings a killed process left behind: their WAV files as the live writers leave them (header sizes 0, or
// last updated a while before the end), a meeting row still "recording". Real database, real files, real
// Opus encoder; the tracks are checked with ffprobe.
#include "core/recording/recovery.hpp"

#include "core/recording/recorded_until.hpp"

#include "core/audio/wav_repair.hpp"
#include "core/log.hpp"
#include "core/paths.hpp"
#include "tests/support/audio_signals.hpp"
#include "tests/support/file_names.hpp"
#include "tests/support/library_home.hpp"
#include "tests/support/ogg_pages.hpp"
#include "tests/support/process.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace minutari::recording {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr int64_t started_at = 1'741'944'600;  // 2025-03-14, morning

double probed_seconds(const fs::path& file) {
  const auto probe = test::ffprobe(file);
  if (probe.is_null()) return -1;
  return std::stod(probe["format"]["duration"].get<std::string>());
}

void set_u32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A live track as a kill leaves it: `seconds` of a tone, the header's sizes saying `declared_bytes`.
void write_live_track(const fs::path& file, uint16_t channels, double seconds, uint32_t declared_bytes) {
  const auto frames = static_cast<std::size_t>(seconds * 48000);
  test::write_wav_i16(file, 48000, channels, test::tone_i16(frames, channels, 440, 0.3));
  auto bytes = test::read_bytes(file);
  set_u32(bytes, 4, declared_bytes == 0 ? 0 : declared_bytes + 36);
  set_u32(bytes, 40, declared_bytes);
  test::write_bytes(file, bytes);
}

class Recovery : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { log::init_logging(); }

  fs::path wav(const std::string& id, const char* track) const { return library.audio_dir() / (id + "." + track + ".wav"); }

  void insert_unfinished(const std::string& id, std::string_view status = "recording",
                         std::optional<std::string> window_path = std::nullopt) {
    db::MeetingRow row{.id = id,
                       .started_at = started_at,
                       .app_name = "Zoom",
                       .mic_path = wav(id, "mic").string(),
                       .sys_path = wav(id, "sys").string(),
                       .status = std::string(status),
                       .window_path = std::move(window_path)};
    ASSERT_TRUE(library.database().insert_full_meeting(row));
  }

  test::LibraryHome library;
};

TEST_F(Recovery, KilledRecordingIsSavedAsANormalStopWouldHaveSavedIt) {
  insert_unfinished("killed");
  write_live_track(wav("killed", "mic"), 1, 1.5, 0);            // never updated
  write_live_track(wav("killed", "sys"), 2, 2.5, 48000 * 4);     // updated at one second

  const auto tracks = recover_meeting("killed", AfterSaving::transcription);
  ASSERT_TRUE(tracks) << tracks.error().text();
  const auto row = library.meeting("killed");
  EXPECT_EQ(row.status, "done");
  EXPECT_EQ(row.ended_at, started_at + 3);
  EXPECT_EQ(row.mic_path, tracks->mic);
  EXPECT_EQ(row.sys_path, tracks->sys);
  EXPECT_THAT(tracks->mic, HasSubstr("_Zoom.mic.opus"));
  // The microphone's last second never reached its file: silence in its place keeps the tracks in step.
  EXPECT_NEAR(probed_seconds(tracks->mic), 2.5, 0.1);
  EXPECT_NEAR(probed_seconds(tracks->sys), 2.5, 0.1);
  EXPECT_EQ(library.database().meeting_notes("killed")->recovery_note,
            "Microphone paused from 0:01 to the end\n" + std::string(recovered_note));
  // Only the named tracks are left.
  EXPECT_EQ(test::sorted_file_names(library.audio_dir()).size(), 2u);
  ASSERT_EQ(library.database().pending_jobs()->size(), 1u);
  EXPECT_EQ(library.database().pending_jobs()->front().kind, db::pending_kind::transcribe);
  EXPECT_FALSE(recover_meeting("killed", AfterSaving::transcription));
}

// The notes the recording kept while it ran (the gaps it had) stay, with the recovery's beside them, once
// however often the recovery has to start again.
TEST_F(Recovery, TheNotesKeptWhileRecordingStayBesideTheRecoverysOwn) {
  insert_unfinished("stalled");
  write_live_track(wav("stalled", "mic"), 1, 1.0, 0);
  write_live_track(wav("stalled", "sys"), 2, 1.0, 0);
  ASSERT_TRUE(library.database().add_recording_note("stalled", "System audio paused from 0:15 to 0:35"));
  ASSERT_TRUE(library.database().add_recording_note("stalled", "Microphone paused from 0:15 to 0:35"));
  // A recovery cut short after it added its note.
  ASSERT_TRUE(library.database().add_recording_note("stalled", recovered_note));

  ASSERT_TRUE(recover_meeting("stalled", AfterSaving::nothing));
  EXPECT_EQ(library.database().meeting_notes("stalled")->recovery_note,
            "System audio paused from 0:15 to 0:35\nMicrophone paused from 0:15 to 0:35\n" + std::string(recovered_note));
}

// A second crash can come at any step: after the headers were repaired, or while a track was being
// converted (a partial Opus file beside its WAV, or the conversion's temporary file, which goes; files that
// only look like one stay).
TEST_F(Recovery, RecoveryCutShortRunsAgainToTheSameResult) {
  insert_unfinished("twice", "finalizing");
  write_live_track(wav("twice", "mic"), 1, 2.0, 0);
  write_live_track(wav("twice", "sys"), 2, 2.0, 0);
  ASSERT_TRUE(audio::repair_wav_header(wav("twice", "mic")));
  test::write_file(library.audio_dir() / "twice.sys.opus", "OggS cut short");
  for (const char* conversion : {"twice.mic.opus.0badc0de.tmp", "twice.sys.opus.1234abcd.tmp"})
    test::write_file(library.audio_dir() / conversion, "OggS cut short");
  const std::vector<std::string> not_conversions{"notes.0badc0de.tmp", "twice.mic.opus.0BADC0DE.tmp",
                                                 "twice.mic.opus.0badc0de.tmp.keep", "twice.mic.opus.tmp"};
  for (const auto& name : not_conversions) test::write_file(library.audio_dir() / name, "a file of the user's");

  const auto tracks = recover_meeting("twice", AfterSaving::nothing);
  ASSERT_TRUE(tracks) << tracks.error().text();
  EXPECT_EQ(library.meeting("twice").status, "done");
  EXPECT_NEAR(probed_seconds(tracks->mic), 2.0, 0.1);
  EXPECT_NEAR(probed_seconds(tracks->sys), 2.0, 0.1);
  auto left = not_conversions;
  left.push_back(fs::path(tracks->mic).filename().string());
  left.push_back(fs::path(tracks->sys).filename().string());
  std::ranges::sort(left);
  EXPECT_EQ(test::sorted_file_names(library.audio_dir()), left);
}

// Killed while the microphone's track was being written again with silence for a stall: the track as it was
// recorded is saved whole, and the partial copy beside it goes.
TEST_F(Recovery, AKillDuringTheMicrophoneTracksRewriteKeepsTheTrackAsRecorded) {
  insert_unfinished("rewritten", "stopping");
  const fs::path mic = wav("rewritten", "mic");
  test::write_wav_i16(mic, 48000, 1, test::tone_i16(3 * 48000, 1, 440, 0.3));
  write_live_track(wav("rewritten", "sys"), 2, 3.0, 0);
  // The copy had got its header and a second of silence in.
  test::write_wav_i16(fs::path(mic.string() + ".0badc0de.tmp"), 48000, 1, std::vector<int16_t>(48000));

  const auto tracks = recover_meeting("rewritten", AfterSaving::nothing);
  ASSERT_TRUE(tracks) << tracks.error().text();
  EXPECT_NEAR(probed_seconds(tracks->mic), 3.0, 0.1);
  EXPECT_EQ(test::sorted_file_names(library.audio_dir()),
            (std::vector{fs::path(tracks->mic).filename().string(), fs::path(tracks->sys).filename().string()}));
}

// Cut short between naming the tracks and storing the meeting: the tracks are made again under the same
// names. Tracks of that name that a meeting stores are that meeting's and stay.
TEST_F(Recovery, TracksNamedByACutShortRecoveryAreNamedAgainAndStoredOnesStay) {
  const std::string base = paths::recording_basename(started_at, "Zoom", "");
  const auto named = [&](const std::string& name, const char* track) {
    return (library.audio_dir() / (name + "." + track + ".opus")).string();
  };
  insert_unfinished("renamed");
  write_live_track(wav("renamed", "mic"), 1, 1.0, 0);
  write_live_track(wav("renamed", "sys"), 2, 2.0, 0);
  // Only the microphone track had been renamed.
  test::write_file(named(base, "mic"), "mic of the cut-short recovery");
  const auto renamed = recover_meeting("renamed", AfterSaving::nothing);
  ASSERT_TRUE(renamed) << renamed.error().text();
  EXPECT_EQ(*renamed, (FinalTracks{named(base, "mic"), named(base, "sys")}));
  EXPECT_NEAR(probed_seconds(renamed->mic), 2.0, 0.1);
  EXPECT_EQ(test::sorted_file_names(library.audio_dir()).size(), 2u);

  // Started the same second in the same application.
  insert_unfinished("homonym");
  write_live_track(wav("homonym", "mic"), 1, 3.0, 0);
  write_live_track(wav("homonym", "sys"), 2, 3.0, 0);
  const auto homonym = recover_meeting("homonym", AfterSaving::nothing);
  ASSERT_TRUE(homonym) << homonym.error().text();
  EXPECT_EQ(*homonym, (FinalTracks{named(base + " (2)", "mic"), named(base + " (2)", "sys")}));
  EXPECT_NEAR(probed_seconds(renamed->mic), 2.0, 0.1);
  EXPECT_NEAR(probed_seconds(renamed->sys), 2.0, 0.1);
  EXPECT_EQ(test::sorted_file_names(library.audio_dir()).size(), 4u);
}

// The microphone never started in either.
TEST_F(Recovery, TrackWithoutAudioGetsTheSilentTrackAndNoAudioAtAllFails) {
  struct Case {
    std::string id;
    bool sys_header_only;
    std::string status;
  };
  for (const Case& c : {Case{"only-sys", false, "done"}, Case{"nothing", true, "failed"}}) {
    SCOPED_TRACE(c.id);
    insert_unfinished(c.id);
    if (c.sys_header_only)
      write_live_track(wav(c.id, "sys"), 2, 0.0, 0);
    else
      write_live_track(wav(c.id, "sys"), 2, 1.0, 0);
    const auto tracks = recover_meeting(c.id, AfterSaving::nothing);
    const auto row = library.meeting(c.id);
    EXPECT_EQ(row.status, c.status);
    if (c.status == "done") {
      ASSERT_TRUE(tracks) << tracks.error().text();
      EXPECT_NEAR(probed_seconds(tracks->mic), 1.0, 0.1);
    } else {
      ASSERT_FALSE(tracks);
      EXPECT_EQ(tracks.error().text(), std::string(nothing_recorded));
      EXPECT_EQ(row.error, std::string(nothing_recorded));
    }
  }
}

// Where a kill cut a window video: inside the sample table that ends the header of fragment `fragment`
// (counted from 0), or inside that fragment's samples.
struct Cut {
  int fragment;
  enum { header, samples } inside;
};

struct TopLevelBox {
  std::size_t at;
  std::size_t size;
  std::string type;
};

// The top-level boxes of a video as the capture writes it (32-bit sizes).
std::vector<TopLevelBox> top_level_boxes(const std::vector<uint8_t>& bytes) {
  std::vector<TopLevelBox> boxes;
  for (std::size_t at = 0; at + 8 <= bytes.size();) {
    const std::size_t size = (std::size_t{bytes[at]} << 24) | (std::size_t{bytes[at + 1]} << 16) |
                             (std::size_t{bytes[at + 2]} << 8) | bytes[at + 3];
    boxes.push_back({at, size, std::string(bytes.begin() + at + 4, bytes.begin() + at + 8)});
    if (size < 8) break;
    at += size;
  }
  return boxes;
}

// A window video as the capture writes it (HEVC in fragments of a second), 3 s long and finished, or cut
// as a kill leaves it. Gives the size of what is whole: up to where the cut fragment began.
std::size_t write_window_video(const fs::path& file, std::optional<Cut> cut) {
  const auto made = test::run_process(
      {"/usr/bin/ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=3", "-c:v",
       "libx265", "-preset", "ultrafast", "-x265-params", "log-level=error", "-tag:v", "hev1", "-movflags",
       "+frag_keyframe+empty_moov+default_base_moof", "-frag_duration", "1000000", file.string()});
  EXPECT_EQ(made.exit_code, 0) << made.err;
  auto bytes = test::read_bytes(file);
  if (!cut) return bytes.size();
  const auto boxes = top_level_boxes(bytes);
  std::vector<std::size_t> headers;
  for (std::size_t i = 0; i + 1 < boxes.size(); ++i)
    if (boxes[i].type == "moof" && boxes[i + 1].type == "mdat") headers.push_back(i);
  if (headers.size() <= static_cast<std::size_t>(cut->fragment)) {
    ADD_FAILURE() << "the video has " << headers.size() << " fragments";
    return 0;
  }
  const TopLevelBox& header = boxes[headers[cut->fragment]];
  const TopLevelBox& samples = boxes[headers[cut->fragment] + 1];
  bytes.resize(cut->inside == Cut::header ? samples.at - 8 : samples.at + samples.size / 2);
  test::write_bytes(file, bytes);
  return header.at;
}

// The video of a killed recording is cut back to the fragments that were written whole, whether the kill
// cut a fragment's header or its samples; one without any is removed from its meeting, and a finished one
// stays as it was.
TEST_F(Recovery, AKilledRecordingsWindowVideoKeepsItsWholeFragments) {
  struct Case {
    std::string id;
    std::optional<Cut> cut;
    double seconds_kept;
  };
  for (const Case& c : {Case{"third-header-cut", Cut{2, Cut::header}, 2.0},
                        Case{"third-samples-cut", Cut{2, Cut::samples}, 2.0},
                        Case{"first-header-cut", Cut{0, Cut::header}, 0.0},
                        Case{"first-samples-cut", Cut{0, Cut::samples}, 0.0}, Case{"finished", std::nullopt, 3.0}}) {
    SCOPED_TRACE(c.id);
    const fs::path video = library.audio_dir() / (c.id + ".window.mp4");
    insert_unfinished(c.id, "recording", video.string());
    const std::size_t whole = write_window_video(video, c.cut);
    write_live_track(wav(c.id, "mic"), 1, 3.0, 0);
    const auto tracks = recover_meeting(c.id, AfterSaving::nothing);
    ASSERT_TRUE(tracks) << tracks.error().text();
    const auto row = library.meeting(c.id);
    if (c.seconds_kept > 0) {
      EXPECT_EQ(row.window_path, video.string());
      EXPECT_EQ(fs::file_size(video), whole);
      EXPECT_NEAR(probed_seconds(video), c.seconds_kept, 0.15);
    } else {
      EXPECT_EQ(row.window_path, "");
      EXPECT_FALSE(fs::exists(video));
    }
  }
}

TEST_F(Recovery, ListsOnlyUnfinishedMeetingsOldestFirst) {
  for (const char* status : {"done", "failed", "finalizing", "preparing", "recording"}) {
    db::MeetingRow row{.id = status, .started_at = started_at, .mic_path = "m", .sys_path = "s", .status = status};
    ASSERT_TRUE(library.database().insert_full_meeting(row));
  }
  const auto ids = unfinished_meetings();
  ASSERT_TRUE(ids) << ids.error().text();
  EXPECT_THAT(*ids, ElementsAre("finalizing", "preparing", "recording"));
}

// How far the recording had got when it was killed, as its poll kept it: both tracks are made that long,
// each missing second or more noted, and the figure goes with the live tracks.
TEST_F(Recovery, BothTracksReachWhereTheRecordingHadGot) {
  insert_unfinished("held");
  write_live_track(wav("held", "mic"), 1, 1.5, 0);
  write_live_track(wav("held", "sys"), 2, 2.5, 0);
  {
    RecordedUntil until;
    until.mark(wav("held", "mic"), 4.2);
  }
  ASSERT_EQ(read_recorded_until(wav("held", "mic")), 4.2);

  const auto tracks = recover_meeting("held", AfterSaving::nothing);
  ASSERT_TRUE(tracks) << tracks.error().text();
  EXPECT_NEAR(probed_seconds(tracks->mic), 4.2, 0.05);
  EXPECT_NEAR(probed_seconds(tracks->sys), 4.2, 0.05);
  EXPECT_EQ(library.meeting("held").ended_at, started_at + 5);
  EXPECT_EQ(library.database().meeting_notes("held")->recovery_note,
            "Microphone paused from 0:01 to the end\nSystem audio paused from 0:02 to the end\n" + std::string(recovered_note));
  EXPECT_EQ(test::sorted_file_names(library.audio_dir()).size(), 2u);
}

// A figure that no recording can have got to, or none that can be read, is no figure: the longer track tells.
TEST_F(Recovery, AFigureThatCannotBeTheRecordingsIsLeftAside) {
  const std::vector<std::string> figures{"", "garbage\n", "0000000004.200", "-000000004.200\n", "0000999999.000\n",
                                         "00000000000nan\n"};
  for (std::size_t index = 0; index < figures.size(); ++index) {
    const std::string id = "odd" + std::to_string(index);
    insert_unfinished(id);
    write_live_track(wav(id, "mic"), 1, 1.0, 0);
    write_live_track(wav(id, "sys"), 2, 1.0, 0);
    test::write_file(recorded_until_path(wav(id, "mic")), figures[index]);
    EXPECT_EQ(read_recorded_until(wav(id, "mic")), std::nullopt) << figures[index];
    const auto tracks = recover_meeting(id, AfterSaving::nothing);
    ASSERT_TRUE(tracks) << tracks.error().text();
    EXPECT_NEAR(probed_seconds(tracks->sys), 1.0, 0.05) << figures[index];
  }
}

// The figure is kept beside the live track while the recording goes on, and goes when it ends without a kill.
TEST(RecordedUntil, KeepsTheLatestFigureAndGoesAtTheEnd) {
  test::TempDir dir;
  const auto mic = dir / "id.mic.wav";
  EXPECT_EQ(recorded_until_path(mic), dir / "id.until");
  RecordedUntil until;
  until.mark(mic, 1.25);
  EXPECT_EQ(read_recorded_until(mic), 1.25);
  until.end();
  EXPECT_FALSE(fs::exists(recorded_until_path(mic)));
  EXPECT_EQ(read_recorded_until(mic), std::nullopt);
}

// A track shorter by less than a second is made as long as the other without a note: a kill cuts every track
// off a few hundredths apart.
TEST_F(Recovery, ATrackShortByLessThanASecondIsKeptInStepUnnoted) {
  insert_unfinished("close");
  write_live_track(wav("close", "mic"), 1, 3.0, 0);
  write_live_track(wav("close", "sys"), 2, 2.4, 0);
  const auto tracks = recover_meeting("close", AfterSaving::nothing);
  ASSERT_TRUE(tracks) << tracks.error().text();
  EXPECT_NEAR(probed_seconds(tracks->sys), 3.0, 0.05);
  EXPECT_EQ(library.database().meeting_notes("close")->recovery_note, std::string(recovered_note));
}

// Silence goes after the last whole frame, the samples before it as they were, the sizes in the header.
TEST(WavRepair, ExtendingWithSilenceKeepsTheSamplesAndDropsAFrameCutOff) {
  test::TempDir dir;
  const auto file = dir / "live.wav";
  write_live_track(file, 2, 1.0, 0);
  const auto recorded = test::read_bytes(file);
  auto cut_off = recorded;
  cut_off.insert(cut_off.end(), {7, 7, 7});
  test::write_bytes(file, cut_off);
  const auto extended = audio::extend_with_silence(file, 1.5);
  ASSERT_TRUE(extended) << extended.error().text();
  EXPECT_EQ(extended->frames, 72000u);
  const auto bytes = test::read_bytes(file);
  ASSERT_EQ(bytes.size(), recorded.size() + 24000 * 4);
  EXPECT_TRUE(std::equal(recorded.begin() + 44, recorded.end(), bytes.begin() + 44));
  EXPECT_TRUE(std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(recorded.size()), bytes.end(),
                          [](uint8_t byte) { return byte == 0; }));
  EXPECT_EQ(bytes[40] | bytes[41] << 8 | bytes[42] << 16, 72000 * 4);
  // Longer already: left as it is.
  ASSERT_TRUE(audio::extend_with_silence(file, 1.0));
  EXPECT_EQ(test::read_bytes(file), bytes);
}

// Repairs only what the recorders wrote, and only once.
TEST(WavRepair, HeaderGetsTheFilesRealSizesAndIsLeftAloneAfterwards) {
  test::TempDir dir;
  const auto file = dir / "live.wav";
  write_live_track(file, 2, 1.0, 0);
  const auto repaired = audio::repair_wav_header(file);
  ASSERT_TRUE(repaired) << repaired.error().text();
  EXPECT_EQ(repaired->frames, 48000u);
  const auto bytes = test::read_bytes(file);
  EXPECT_EQ(bytes[40] | bytes[41] << 8 | bytes[42] << 16, 48000 * 4);
  EXPECT_EQ(bytes[4] | bytes[5] << 8 | bytes[6] << 16, 48000 * 4 + 36);
  const auto mtime = fs::last_write_time(file);
  ASSERT_TRUE(audio::repair_wav_header(file));
  EXPECT_EQ(fs::last_write_time(file), mtime);
  EXPECT_EQ(test::read_bytes(file), bytes);
}

}  // namespace
}  // namespace minutari::recording
