#include "core/capture/mic.hpp"

#include "core/audio/wav_reader.hpp"
#include "core/audio/wav_writer.hpp"
#include "core/log.hpp"
#include "tests/support/audio_signals.hpp"
#include "tests/support/pulse_fixtures.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/unwritable_file.hpp"
#include "tests/support/wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <thread>

namespace minutari::capture {
namespace {

using test::wait_until;
using test::unique_name;
using ::testing::Contains;
using ::testing::Each;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

constexpr float sine_level = 0.35355F;  // the test sources' sine: amplitude 0.5

struct Recorded {
  audio::WavFormat format;
  std::vector<int16_t> samples;
};

uint32_t le32_at(const std::string& bytes, size_t offset) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[offset + i])) << (8 * i);
  return value;
}

// Reads a finished WAV and checks that its header carries the real sizes.
Recorded read_finished_wav(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_GE(bytes.size(), 44u);
  if (bytes.size() < 44) return {};
  EXPECT_EQ(le32_at(bytes, 4), bytes.size() - 8) << "RIFF size";
  EXPECT_EQ(le32_at(bytes, 40), bytes.size() - 44) << "data size";
  auto reader = audio::WavReader::open(path);
  EXPECT_TRUE(reader) << reader.error().text();
  if (!reader) return {};
  auto samples = reader->read_all_i16();
  EXPECT_TRUE(samples) << samples.error().text();
  return {reader->format(), samples ? *samples : std::vector<int16_t>{}};
}

uintmax_t size_on_disk(const std::filesystem::path& path) {
  std::error_code ignored;
  const auto size = std::filesystem::file_size(path, ignored);
  return ignored ? 0 : size;
}

bool level_near(const MicRecorder& mic, float expected) { return std::abs(mic.level() - expected) < 1e-3F; }

class MicCapture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { log::init_logging(); }

  test::TempDir dir;
  std::filesystem::path wav = dir / "mic.wav";
  MicRecorder mic;
};

// The server resamples every device to 48 kHz: the CI sine (48 kHz, the default input) and a 44.1 kHz one.
struct SineCase {
  std::string label;
  std::optional<uint32_t> own_source_rate;
};

class MicSineCapture : public MicCapture, public ::testing::WithParamInterface<SineCase> {};

TEST_P(MicSineCapture, GivesA48kHzWavWithTheSourcesRmsAndLevel) {
  std::optional<test::SineSource> own;
  std::string device = "Sine source at 440 Hz";
  if (GetParam().own_source_rate) {
    own.emplace(unique_name("Sine"), *GetParam().own_source_rate);
    device = own->description();
    ASSERT_TRUE(mic.set_selected(device));
  }
  test::CapturedStdout log;
  ASSERT_TRUE(mic.start(wav)) << "start";
  EXPECT_TRUE(mic.capturing());
  EXPECT_EQ(mic.current_path(), wav);
  ASSERT_TRUE(wait_until([&] { return std::abs(mic.level() - sine_level) < 0.01F; })) << mic.level();
  // A second of audio has reached the file.
  ASSERT_TRUE(wait_until([&] { return size_on_disk(wav) > 44 + 2 * 48000; }));

  const auto stopped = mic.stop();
  ASSERT_TRUE(stopped) << stopped.error().text();
  EXPECT_EQ(*stopped, wav);
  EXPECT_EQ(mic.level(), 0.0F);
  EXPECT_FALSE(mic.capturing());
  EXPECT_EQ(mic.current_path(), std::nullopt);

  const auto recorded = read_finished_wav(wav);
  EXPECT_EQ(recorded.format, (audio::WavFormat{48000, 1, 16, audio::SampleKind::integer}));
  ASSERT_GT(recorded.samples.size(), 48000u);
  // Past the resampler's start-up.
  EXPECT_NEAR(test::rms(std::span<const int16_t>(recorded.samples).subspan(4800)), sine_level, 0.01);

  const auto text = log.text();
  EXPECT_THAT(text, HasSubstr("starting mic capture: device=" + device + " rate=48000Hz channels=1 fmt=F32"));
  EXPECT_THAT(text, HasSubstr("mic capture stopped: \"" + wav.string() + "\""));
}

INSTANTIATE_TEST_SUITE_P(Sources, MicSineCapture,
                         ::testing::Values(SineCase{"DefaultCiSine", std::nullopt}, SineCase{"Own44k1", 44100}),
                         [](const auto& info) { return info.param.label; });

// Writes `pattern` and then a constant tail into a pipe source, waits until the tail's level shows (so
// the whole pattern went through the callback), stops, and returns what the WAV holds.
template <class Sample>
Recorded record_through_pipe(MicRecorder& mic, const std::filesystem::path& wav, std::string_view format,
                             uint16_t channels, const std::vector<Sample>& pattern, Sample tail_value,
                             float tail_level) {
  test::PipeSource pipe(unique_name("Pipe Mic"), format, channels);
  EXPECT_TRUE(mic.set_selected(pipe.description()));
  if (auto started = mic.start(wav); !started) {
    ADD_FAILURE() << started.error().text();
    return {};
  }
  pipe.feed_samples(pattern);
  pipe.feed_samples(std::vector<Sample>(9600, tail_value));
  EXPECT_TRUE(wait_until([&] { return level_near(mic, tail_level); })) << mic.level();
  EXPECT_TRUE(mic.stop());
  return read_finished_wav(wav);
}

// The samples up to `expected`'s length, and whether every later one equals `tail`.
void expect_pattern_then_tail(const std::vector<int16_t>& samples, const std::vector<int16_t>& expected,
                              int16_t tail) {
  ASSERT_GT(samples.size(), expected.size());
  EXPECT_EQ(std::vector(samples.begin(), samples.begin() + static_cast<ptrdiff_t>(expected.size())), expected);
  EXPECT_THAT(std::vector(samples.begin() + static_cast<ptrdiff_t>(expected.size()), samples.end()), Each(tail));
}

TEST_F(MicCapture, PipeSourceOf16BitSamplesArrivesExactly) {
  std::vector<int16_t> pattern;
  for (int value = -32768; value <= 32767; value += 97) pattern.push_back(static_cast<int16_t>(value));
  pattern.push_back(32767);
  // A buffer of full-scale negative samples reads slightly above 1 and is clamped to exactly 1.
  const auto recorded = record_through_pipe<int16_t>(mic, wav, "s16le", 1, pattern, -32768, 1.0F);
  EXPECT_EQ(recorded.format, (audio::WavFormat{48000, 1, 16, audio::SampleKind::integer}));
  expect_pattern_then_tail(recorded.samples, pattern, -32768);
}

TEST_F(MicCapture, PipeSourceOfStereoFloatSamplesIsClampedAndTruncated) {
  const std::vector<float> pattern{1.5F, -1.0F, 0.5F, -0.25F, 1.0F, -1.5F, 0.00002F, -0.99999F};
  const std::vector<int16_t> expected{32767, -32767, 16383, -8191, 32767, -32767, 0, -32766};
  const auto recorded = record_through_pipe<float>(mic, wav, "float32le", 2, pattern, 0.25F, 0.25F);
  EXPECT_EQ(recorded.format, (audio::WavFormat{48000, 2, 16, audio::SampleKind::integer}));
  expect_pattern_then_tail(recorded.samples, expected, 8191);
}

// The input stops delivering for 2 s (as while the application or the server is stalled) and the server
// keeps nothing of that time: the track gets 2 s of silence in place while it still records, told as a
// stretch at once, so that a recording cut short keeps the tracks in step and knows the gap.
TEST_F(MicCapture, PipeSourceThatPausesGetsSilenceInPlaceWhileItRecords) {
  test::PipeSource pipe(unique_name("Pausing Mic"), "s16le", 1);
  ASSERT_TRUE(mic.set_selected(pipe.description()));
  // The server's own time, as the audio it delivers from an idle output's monitor tells it: the pace at which
  // the pipe is fed, and how long its pause lasts.
  const std::string clock_sink = unique_name("clock");
  test::PulseModule sink({"module-null-sink", "sink_name=" + clock_sink});
  std::atomic<std::size_t> delivered{0};
  auto clock = RecordStream::open({.rate = 48000, .channels = 1, .format = SampleFormat::i16},
                                  [&](const void*, std::size_t bytes, std::size_t) { delivered += bytes; },
                                  [](std::string_view) {});
  ASSERT_TRUE(clock);
  ASSERT_TRUE((*clock)->start(clock_sink + ".monitor"));
  const auto server_seconds = [&] { return static_cast<double>(delivered.load()) / (48000 * sizeof(int16_t)); };
  ASSERT_TRUE(wait_until([&] { return delivered.load() > 0; }));
  ASSERT_TRUE(mic.start(wav));
  // 20 ms at a time at the server's pace, a constant 1000.
  const auto feed_at_pace = [&](double seconds) {
    const double until = server_seconds() + seconds;
    for (double next = server_seconds(); next < until; next += 0.02) {
      if (!wait_until([&] { return server_seconds() >= next; })) return;
      pipe.feed_samples(std::vector<int16_t>(960, 1000));
    }
  };
  feed_at_pace(1.0);
  const double paused = server_seconds();
  ASSERT_TRUE(wait_until([&] { return server_seconds() >= paused + 2.0; }));
  std::vector<MicRecorder::Filled> filled;
  std::thread input([&] { feed_at_pace(12.0); });
  EXPECT_TRUE(wait_until([&] { return !(filled = mic.filled()).empty(); }, std::chrono::seconds(12)));
  input.join();
  ASSERT_TRUE(mic.stop());
  ASSERT_EQ(filled.size(), 1u);
  EXPECT_NEAR(filled[0].from.count(), 1000, 150);
  EXPECT_NEAR(filled[0].length.count(), 2000, 150);
  // In the track where it was told, between the audio before the pause and after it.
  const auto recorded = read_finished_wav(wav);
  const auto at = static_cast<std::size_t>(filled[0].from.count()) * 48;
  const auto length = static_cast<std::size_t>(filled[0].length.count()) * 48;
  ASSERT_GT(recorded.samples.size(), at + length + 48);
  EXPECT_EQ(recorded.samples[at - 48], 1000);
  EXPECT_THAT(std::vector(recorded.samples.begin() + static_cast<ptrdiff_t>(at + 48),
                          recorded.samples.begin() + static_cast<ptrdiff_t>(at + length - 48)), Each(0));
  EXPECT_EQ(recorded.samples[at + length + 48], 1000);
  EXPECT_EQ(mic.filled(), filled) << "kept after the stop";
}

TEST_F(MicCapture, MutedCaptureWritesSilenceAtTheInputsPaceAndStartClearsMute) {
  test::SineSource sine(unique_name("Muted Sine"));
  ASSERT_TRUE(mic.set_selected(sine.description()));
  ASSERT_TRUE(mic.start(wav));
  ASSERT_TRUE(wait_until([&] { return mic.level() > 0.3F; }));
  mic.set_muted(true);
  ASSERT_TRUE(wait_until([&] { return mic.level() == 0.0F; }));
  // The file keeps growing by another second while the level stays at 0.
  const auto muted_at = size_on_disk(wav);
  bool level_stayed_zero = true;
  ASSERT_TRUE(wait_until([&] {
    level_stayed_zero = level_stayed_zero && mic.level() == 0.0F;
    return size_on_disk(wav) > muted_at + 2 * 48000 + audio::WavWriter::buffer_bytes;
  }));
  EXPECT_TRUE(level_stayed_zero);
  ASSERT_TRUE(mic.stop());

  const auto recorded = read_finished_wav(wav);
  ASSERT_GT(recorded.samples.size(), 48000u);
  const auto silent_from = (muted_at - 44) / 2 + audio::WavWriter::buffer_bytes / 2;
  EXPECT_THAT(std::vector(recorded.samples.begin() + static_cast<ptrdiff_t>(silent_from), recorded.samples.end()),
              Each(0));
  EXPECT_THAT(recorded.samples, Contains(Not(0))) << "the sine before the mute";

  EXPECT_TRUE(mic.muted()) << "the flag outlives the capture";
  ASSERT_TRUE(mic.start(dir / "second.wav"));
  EXPECT_FALSE(mic.muted());
  EXPECT_TRUE(wait_until([&] { return mic.level() > 0.3F; }));
  EXPECT_TRUE(mic.stop());
}

TEST_F(MicCapture, ListsInputDescriptionsWithoutMonitorsAndFindsTheFirstOfAName) {
  const auto shared = unique_name("Twin Mic");
  test::PipeSource first(shared, "s16le", 1);
  test::PipeSource second(shared, "s16le", 1);
  const auto sink_description = unique_name("Speakers");
  test::PulseModule sink({"module-null-sink", "sink_name=" + unique_name("sink"),
                          "sink_properties='device.description=\"" + sink_description + "\"'"});

  const auto inputs = mic.list_inputs();
  EXPECT_THAT(inputs, Contains(shared));
  EXPECT_THAT(inputs, Contains("Sine source at 440 Hz"));
  EXPECT_THAT(inputs, Not(Contains(HasSubstr(sink_description))));
  EXPECT_THAT(inputs, Not(Contains("Monitor of Null Output")));

  const auto found = mic.find_input(shared);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->name, first.name());
  EXPECT_FALSE(mic.find_input("Monitor of " + sink_description));
  EXPECT_FALSE(mic.find_input(shared.substr(1)));
}

TEST_F(MicCapture, RetargetContinuesTheSameFileAndRefusesOtherGeometry) {
  test::PipeSource first(unique_name("First Mic"), "s16le", 1);
  test::PipeSource second(unique_name("Second Mic"), "s16le", 1);
  test::PipeSource stereo(unique_name("Stereo Mic"), "s16le", 2);
  ASSERT_TRUE(mic.set_selected(first.description()));
  test::CapturedStdout log;
  ASSERT_TRUE(mic.start(wav));

  first.feed_samples(std::vector<int16_t>(4800, 1000));
  ASSERT_TRUE(wait_until([&] { return level_near(mic, 1000 / 32767.0F); }));

  const auto refused = mic.set_selected(stereo.description());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text(), "device '" + stereo.description() +
                                        "' geometry 2ch@48000Hz differs from recording 1ch@48000Hz; keeping "
                                        "current device");
  const auto unknown = mic.set_selected("no such mic");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().text(), "input device not found: no such mic");
  // Choosing the default does not move a running capture either: it still follows the first mic.
  ASSERT_TRUE(mic.set_selected(std::nullopt));
  first.feed_samples(std::vector<int16_t>(4800, 2000));
  ASSERT_TRUE(wait_until([&] { return level_near(mic, 2000 / 32767.0F); }));

  ASSERT_TRUE(mic.set_selected(second.description()));
  EXPECT_EQ(mic.current_path(), wav);
  EXPECT_TRUE(mic.capturing());
  second.feed_samples(std::vector<int16_t>(4800, 3000));
  ASSERT_TRUE(wait_until([&] { return level_near(mic, 3000 / 32767.0F); }));
  ASSERT_TRUE(mic.stop());

  EXPECT_THAT(log.text(), HasSubstr("mic retargeted → " + second.description()));
  // One file: the first mic's 1000s and 2000s, then the second mic's 3000s, with no mark at the seam.
  std::vector<int16_t> runs;
  for (const auto sample : read_finished_wav(wav).samples)
    if (runs.empty() || runs.back() != sample) runs.push_back(sample);
  EXPECT_THAT(runs, ::testing::ElementsAre(1000, 2000, 3000));
}

TEST_F(MicCapture, SelectedSourceThatDisappearedFallsBackToTheDefaultWithAWarning) {
  test::SineSource sine(unique_name("Unplugged Mic"));
  ASSERT_TRUE(mic.set_selected(sine.description()));
  sine.unplug();
  test::CapturedStdout log;
  ASSERT_TRUE(mic.start(wav));
  EXPECT_TRUE(wait_until([&] { return mic.level() > 0.3F; }));
  ASSERT_TRUE(mic.stop());
  const auto text = log.text();
  EXPECT_THAT(text, HasSubstr("selected mic '" + sine.description() + "' not found; falling back to default"));
  EXPECT_THAT(text, HasSubstr("starting mic capture: device=Sine source at 440 Hz "));
}

TEST_F(MicCapture, SecondStartIsRefusedAndStopWithoutCaptureReturnsNone) {
  test::CapturedStdout log;
  const auto idle_stop = mic.stop();
  ASSERT_TRUE(idle_stop);
  EXPECT_EQ(*idle_stop, std::nullopt);
  EXPECT_THAT(log.text(), HasSubstr("mic capture stopped: no file"));

  ASSERT_TRUE(mic.start(wav));
  const auto second = mic.start(dir / "other.wav");
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().text(), "microphone capture already in progress");
  EXPECT_FALSE(std::filesystem::exists(dir / "other.wav"));
  EXPECT_EQ(mic.current_path(), wav);
  EXPECT_TRUE(wait_until([&] { return mic.level() > 0.3F; }));
  const auto stopped = mic.stop();
  ASSERT_TRUE(stopped);
  EXPECT_EQ(*stopped, wav);
  EXPECT_GT(read_finished_wav(wav).samples.size(), 0u);
}

TEST_F(MicCapture, RecorderEndedWhileCapturingCompletesItsWav) {
  {
    MicRecorder recording;
    ASSERT_TRUE(recording.start(wav));
    ASSERT_TRUE(wait_until([&] { return size_on_disk(wav) > 44 + audio::WavWriter::buffer_bytes; }));
  }
  EXPECT_THAT(read_finished_wav(wav).samples, Contains(Not(0)));
}

TEST_F(MicCapture, UnwritablePathIsReported) {
  const auto in_missing_folder = dir / "missing" / "mic.wav";
  const auto read_only = dir / "read-only.wav";
  test::write_file(read_only, "kept");
  test::UnwritableFile guard(read_only);
  for (const auto& path : {in_missing_folder, read_only}) {
    if (path == read_only && !guard.active()) continue;
    const auto started = mic.start(path);
    ASSERT_FALSE(started) << path;
    EXPECT_THAT(started.error().text(), StartsWith("cannot create wav at " + path.string() + ": "));
    EXPECT_FALSE(mic.capturing());
  }
}

class MicWithoutInput : public MicCapture, public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(MicWithoutInput, StartReportsNoDefaultInputDevice) {
  test::PrivatePulseServer server(GetParam());
  EXPECT_THAT(mic.list_inputs(), ::testing::IsEmpty());
  const auto started = mic.start(wav);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().text(), "no default input device");
  EXPECT_FALSE(std::filesystem::exists(wav));
}

// A server with no source at all, and one whose only source is the monitor of its output.
INSTANTIATE_TEST_SUITE_P(Servers, MicWithoutInput,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"module-null-sink sink_name=speakers"}));

TEST_F(MicCapture, ServerGoingAwayIsLoggedAndStopStillFinishesTheWav) {
  test::PrivatePulseServer server({"module-sine-source source_name=private_sine rate=48000"});
  test::CapturedStdout log;
  ASSERT_TRUE(mic.start(wav));
  ASSERT_TRUE(wait_until([&] { return mic.level() > 0.3F; }));
  ASSERT_TRUE(wait_until([&] { return size_on_disk(wav) > 44 + audio::WavWriter::buffer_bytes; }));
  server.kill();
  ASSERT_TRUE(wait_until([&] { return log.text().find("mic stream error: ") != std::string::npos; })) << log.text();

  const auto stopped = mic.stop();
  ASSERT_TRUE(stopped) << stopped.error().text();
  EXPECT_EQ(*stopped, wav);
  const auto recorded = read_finished_wav(wav);
  EXPECT_GT(recorded.samples.size(), 0u);
  EXPECT_THAT(recorded.samples, Contains(Not(0)));
}

TEST_F(MicCapture, LostInputIsFollowedToTheNextMicrophoneAndNeverToAMonitor) {
  test::PrivatePulseServer server({"module-null-sink sink_name=speakers"});
  std::optional<test::SineSource> headset(std::in_place, unique_name("Headset Mic"));
  test::pactl({"set-default-source", headset->name()});
  test::CapturedStdout log;
  ASSERT_TRUE(mic.start(wav));
  ASSERT_TRUE(wait_until([&] { return mic.level() > 0.3F; }));
  EXPECT_EQ(mic.loss(), std::nullopt);

  // Only the speakers' monitor is left, and the server makes it the default source.
  headset->unplug();
  ASSERT_TRUE(wait_until([&] { return mic.loss().has_value(); }));
  // Nothing is recorded now, so the meter shows nothing; the level further down is the next microphone's.
  EXPECT_EQ(mic.level(), 0.0F);
  ASSERT_TRUE(wait_until([&] { return test::pactl({"get-default-source"}).starts_with("speakers.monitor"); }));
  EXPECT_EQ(mic.loss(), MicRecorder::Loss{});

  test::SineSource laptop(unique_name("Laptop Mic"));
  test::pactl({"set-default-source", laptop.name()});
  ASSERT_TRUE(wait_until([&] { return mic.loss() == MicRecorder::Loss{.replacement = laptop.description()}; }));
  ASSERT_TRUE(wait_until([&] { return mic.level() > 0.3F; }));
  EXPECT_TRUE(mic.capturing());
  EXPECT_THAT(log.text(), HasSubstr("microphone lost; recording from " + laptop.description()));

  ASSERT_TRUE(mic.stop());
  const auto recorded = read_finished_wav(wav);
  // The sine, the silence while there was no microphone (10 ms at least: a sine is never that long at 0),
  // then the sine again.
  const std::vector<int16_t> silence(480, 0);
  const auto gap = std::search(recorded.samples.begin(), recorded.samples.end(), silence.begin(), silence.end());
  ASSERT_NE(gap, recorded.samples.end());
  EXPECT_GT(std::count_if(recorded.samples.begin(), gap, [](int16_t sample) { return sample > 10000; }), 0);
  EXPECT_GT(std::count_if(gap, recorded.samples.end(), [](int16_t sample) { return sample > 10000; }), 0);
}

TEST_F(MicCapture, RestartedServerIsFollowedIntoTheSameWav) {
  test::PrivatePulseServer server({"module-sine-source source_name=private_sine rate=48000"});
  ASSERT_TRUE(mic.start(wav));
  ASSERT_TRUE(wait_until([&] { return mic.level() > 0.3F; }));
  server.restart();
  ASSERT_TRUE(wait_until([&] { return mic.loss() && !mic.loss()->replacement.empty(); }));
  const auto grown = size_on_disk(wav);
  ASSERT_TRUE(wait_until([&] { return size_on_disk(wav) > grown + audio::WavWriter::buffer_bytes; }));
  ASSERT_TRUE(mic.stop());
  EXPECT_THAT(read_finished_wav(wav).samples, Contains(Not(0)));
}

}  // namespace
}  // namespace minutari::capture
