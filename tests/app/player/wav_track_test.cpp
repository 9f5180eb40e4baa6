// The playback copies' reader: which WAV files it takes, and how mono and stereo frames reach the mix.
#include "app/player/OpusTrack.h"
#include "app/player/WavTrack.h"
#include "core/audio/opus_reader.hpp"
#include "tests/app/testing/Latin1Folder.h"
#include "tests/app/testing/PlayerFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <variant>
#include <vector>

namespace minutari::app {
namespace {

using test::putLittleEndian;

QByteArray chunk(const char* id, const QByteArray& body) {
  QByteArray bytes(id);
  putLittleEndian<quint32>(bytes, static_cast<quint32>(body.size()));
  bytes.append(body);
  if (body.size() % 2 != 0) bytes.append('\0');
  return bytes;
}

struct Layout {
  uint16_t channels = 2;
  uint32_t rate = 48000;
  uint16_t bits = 16;
  uint16_t tag = 1;
  // Chunks the file holds before its format and between its format and its data.
  QByteArray beforeFormat;
  QByteArray beforeData;
  // The data size the header claims, when not the size of `samples`.
  std::optional<quint32> claimedDataBytes;
};

QByteArray wav(const Layout& layout, const std::vector<int16_t>& samples) {
  QByteArray format;
  putLittleEndian<quint16>(format, layout.tag);
  putLittleEndian<quint16>(format, layout.channels);
  putLittleEndian<quint32>(format, layout.rate);
  putLittleEndian<quint32>(format, layout.rate * layout.channels * layout.bits / 8);
  putLittleEndian<quint16>(format, static_cast<quint16>(layout.channels * layout.bits / 8));
  putLittleEndian<quint16>(format, layout.bits);
  if (layout.tag == 0xFFFE) format.append(QByteArray(24, '\0'));  // the extension, unread
  QByteArray data;
  for (int16_t sample : samples) putLittleEndian<qint16>(data, sample);
  QByteArray dataChunk("data");
  putLittleEndian<quint32>(dataChunk, layout.claimedDataBytes.value_or(static_cast<quint32>(data.size())));
  dataChunk.append(data);
  const QByteArray body = "WAVE" + layout.beforeFormat + chunk("fmt ", format) + layout.beforeData + dataChunk;
  QByteArray file("RIFF");
  putLittleEndian<quint32>(file, static_cast<quint32>(body.size()));
  return file + body;
}

class WavTrackTest : public ::testing::Test {
 protected:
  QString write(const QByteArray& bytes) {
    const QString path = dir.filePath(QStringLiteral("copy%1.wav").arg(++written));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) throw std::runtime_error("cannot write");
    return path;
  }

  QTemporaryDir dir;
  int written = 0;
};

TEST_F(WavTrackTest, OpensSixteenBitCopiesAt48kHzInMonoOrStereoAndRefusesTheRest) {
  const std::vector<int16_t> sixSamples{1, 2, 3, 4, 5, 6};
  struct Frames {
    int64_t frames;
    uint16_t channels;
  };
  struct Case {
    const char* name;
    Layout layout;
    std::variant<Frames, QString> expected;
  };
  const Case cases[] = {
      {"stereo", {}, Frames{3, 2}},
      {"mono", {.channels = 1}, Frames{6, 1}},
      {"extensible stereo", {.tag = 0xFFFE}, Frames{3, 2}},
      {"odd chunks before the format and the data",
       {.beforeFormat = chunk("LIST", "INFOabc"), .beforeData = chunk("fact", QByteArray(4, '\0'))},
       Frames{3, 2}},
      {"a data size beyond the end", {.claimedDataBytes = 1000}, Frames{3, 2}},
      {"44.1 kHz", {.rate = 44100}, QStringLiteral("unsupported format (tag 1, 44100 Hz, 16 bits, 2 channels)")},
      {"8 bits", {.bits = 8}, QStringLiteral("unsupported format (tag 1, 48000 Hz, 8 bits, 2 channels)")},
      {"three channels", {.channels = 3}, QStringLiteral("unsupported format (tag 1, 48000 Hz, 16 bits, 3 channels)")},
      {"floating point", {.bits = 32, .tag = 3}, QStringLiteral("unsupported format (tag 3, 48000 Hz, 32 bits, 2 channels)")},
  };
  for (const auto& [name, layout, expected] : cases) {
    const QString path = write(wav(layout, sixSamples));
    auto track = WavTrack::open(path);
    if (const auto* frames = std::get_if<Frames>(&expected)) {
      EXPECT_TRUE(track) << name << ": " << track.error().toStdString();
      if (!track) continue;
      EXPECT_EQ((*track)->frames(), frames->frames) << name;
      EXPECT_EQ((*track)->channels(), frames->channels) << name;
    } else {
      EXPECT_FALSE(track) << name;
      if (!track) {
        EXPECT_EQ(track.error(), path + QStringLiteral(": ") + std::get<QString>(expected)) << name;
      }
    }
  }
}

TEST_F(WavTrackTest, ACopyUnderAFolderNamedInLatin1IsReadByItsBytes) {
  const test::Latin1Folder folder(dir.path());
  const FilePath copy = folder.moveIn(write(wav({}, {1000, 2000, 3000, 4000, 5000, 6000})));
  auto track = WavTrack::open(copy);
  ASSERT_TRUE(track) << track.error().toStdString();
  EXPECT_EQ((*track)->frames(), 3);
  std::vector<float> stereo(6, 0.0F);
  (*track)->mixInto(0, stereo, 1.0F);
  EXPECT_NE(stereo, std::vector<float>(6, 0.0F));
}

TEST_F(WavTrackTest, FilesWithoutPlayableDataAreRefused) {
  const QByteArray formatOnly = wav({}, {}).left(12 + 8 + 16);
  QByteArray dataFirst("RIFF");
  putLittleEndian<quint32>(dataFirst, 4 + 8);
  dataFirst += "WAVE" + chunk("data", {});
  for (const auto& [bytes, reason] : {std::pair{QByteArray("RIFF\4\0\0\0AVI "), "not a WAV file"},
                                      std::pair{formatOnly, "no audio data"},
                                      std::pair{dataFirst, "audio data before its format"}}) {
    const QString path = write(bytes);
    auto track = WavTrack::open(path);
    ASSERT_FALSE(track) << reason;
    EXPECT_EQ(track.error(), path + QStringLiteral(": ") + QLatin1StringView(reason));
  }
}

TEST_F(WavTrackTest, MixAddsEachChannelToItsSideAndNothingPastTheEnd) {
  constexpr float already = 0.125F;
  constexpr float gain = 0.5F;
  struct Case {
    uint16_t channels;
    std::vector<int16_t> samples;
    // What frames 1 and 2 add to the left and to the right, at full gain.
    std::vector<float> added;
  };
  const Case cases[] = {
      {2, {100, -100, 8192, -16384, 16384, 4096}, {0.25F, -0.5F, 0.5F, 0.125F}},
      {1, {100, 8192, -16384}, {0.25F, 0.25F, -0.5F, -0.5F}},
  };
  for (const auto& [channels, samples, added] : cases) {
    auto track = WavTrack::open(write(wav({.channels = channels}, samples)));
    ASSERT_TRUE(track) << channels;
    // From frame 1 on, three frames wanted: two there, one past the end.
    std::vector<float> stereo(6, already);
    (*track)->mixInto(1, stereo, gain);
    for (size_t i = 0; i < added.size(); ++i) EXPECT_FLOAT_EQ(stereo[i], already + gain * added[i]) << channels << " at " << i;
    EXPECT_FLOAT_EQ(stereo[4], already) << channels;
    EXPECT_FLOAT_EQ(stereo[5], already) << channels;
  }
}

// The core copies a stereo track that carries one signal as mono; the player reads that copy as the same
// sound on both sides, as long and as loud as the stored track it plays directly.
TEST_F(WavTrackTest, AMonoCopyOfAStereoTrackPlaysAsTheStoredTrack) {
  std::vector<int16_t> samples;
  for (int frame = 0; frame < 48000; ++frame) {
    const auto value = static_cast<int16_t>(8000 * std::sin(frame * 0.0576));
    samples.insert(samples.end(), {value, value});
  }
  const QString stored = dir.filePath(QStringLiteral("b.sys.opus"));
  test::writeStoredTrack(stored, samples, 2);
  const QString copyPath = dir.filePath(QStringLiteral("b.sys.wav"));
  ASSERT_TRUE(audio::opus_to_wav(stored.toStdString(), copyPath.toStdString()));
  auto copy = WavTrack::open(copyPath);
  auto direct = OpusTrack::open(stored);
  ASSERT_TRUE(copy && direct);
  EXPECT_EQ(QFile(copyPath).size(), 44 + 2 * (*direct)->frames()) << "one channel";
  ASSERT_EQ((*copy)->frames(), (*direct)->frames());

  std::vector<float> fromCopy(2 * 4800, 0.0F);
  std::vector<float> fromTrack(2 * 4800, 0.0F);
  // From the start: a jump would leave the stored track's decoder a few thousand frames to settle.
  (*copy)->mixInto(0, fromCopy, 0.5F);
  (*direct)->mixInto(0, fromTrack, 0.5F);
  for (size_t i = 0; i < fromCopy.size(); i += 2) {
    ASSERT_EQ(fromCopy[i], fromCopy[i + 1]) << "frame " << i / 2;
    // libopus in floats against libopus in 16 bits, halved.
    ASSERT_NEAR(fromCopy[i], fromTrack[i], 2e-3) << "frame " << i / 2;
  }
}

}  // namespace
}  // namespace minutari::app
