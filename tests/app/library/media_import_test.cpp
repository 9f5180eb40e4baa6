// Media import on real files made by the ffmpeg command, checked by their WAV headers and by ffprobe.
#include "app/platform/video/ImportAudioExtraction.h"
#include "app/platform/video/ImportVideoExport.h"
#include "app/library/MediaImport.h"
#include "tests/app/testing/AudioFixtures.h"
#include "tests/app/testing/QtPrinting.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <memory>

namespace minutari::app {
namespace {

const QString noAudio =
    QStringLiteral("The file has no audio track to transcribe. Only audio/video with sound can be imported.");
const QString unreadable = QStringLiteral("The file could not be read as audio or video.");

void ffmpeg(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments);
  ASSERT_TRUE(process.waitForFinished(120000));
  ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
}

QStringList sine(double seconds, int rate, int frequency = 440) {
  return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
          QStringLiteral("sine=frequency=%1:sample_rate=%2:duration=%3").arg(frequency).arg(rate).arg(seconds)};
}

QStringList pictures(double seconds, const char* size) {
  return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
          QStringLiteral("testsrc=size=%1:rate=10:duration=%2").arg(QLatin1StringView(size)).arg(seconds)};
}

QStringList args(std::initializer_list<const char*> texts) {
  QStringList list;
  for (const char* text : texts) list.append(QString::fromUtf8(text));
  return list;
}

struct VideoProbe {
  int streams = 0;
  QString codec;
  int width = 0;
  int height = 0;
  int rotation = 0;
};

VideoProbe probeVideo(const QString& path) {
  QProcess ffprobe;
  ffprobe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
                                            QStringLiteral("-of"), QStringLiteral("json"), path});
  ffprobe.waitForFinished(30000);
  const QJsonArray streams = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object().value(QStringLiteral("streams")).toArray();
  VideoProbe probe{static_cast<int>(streams.size())};
  if (streams.isEmpty()) return probe;
  const QJsonObject first = streams.first().toObject();
  probe.codec = first.value(QStringLiteral("codec_type")).toString() + QLatin1Char('/') + first.value(QStringLiteral("codec_name")).toString();
  probe.width = first.value(QStringLiteral("width")).toInt();
  probe.height = first.value(QStringLiteral("height")).toInt();
  for (const auto& side : first.value(QStringLiteral("side_data_list")).toArray()) {
    if (side.toObject().contains(QStringLiteral("rotation"))) probe.rotation = side.toObject().value(QStringLiteral("rotation")).toInt();
  }
  return probe;
}

// The fixtures are made once; each test gets a temporary folder of its own, so what it leaves is seen.
class MediaImportTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fixtures = std::make_unique<QTemporaryDir>();
    const auto out = [](const char* name) { return fixture(name); };
    ffmpeg(sine(2, 44100) + pictures(2, "320x240") + args({"-ac", "2", "-c:a", "aac", "-c:v", "libx264", "-pix_fmt", "yuv420p"}) + QStringList{out("stereo-aac-video.mp4")});
    ffmpeg(sine(3, 44100) + args({"-ac", "1", "-c:a", "libmp3lame"}) + QStringList{out("mono.mp3")});
    ffmpeg(sine(2, 16000) + QStringList{out("tone.wav")});
    ffmpeg(pictures(1, "320x240") + args({"-c:v", "libx264", "-pix_fmt", "yuv420p"}) + QStringList{out("silent.mp4")});
    ffmpeg(sine(1, 48000) + pictures(1, "320x240") + args({"-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"}) + QStringList{out("plain.mp4")});
    ffmpeg(args({"-i"}) + QStringList{out("plain.mp4")} + args({"-c", "copy", "-metadata:s:v:0", "rotate=90"}) + QStringList{out("rotated.mp4")});
    ffmpeg(sine(1, 48000) + pictures(0.5, "2560x1600") + args({"-c:v", "libx264", "-pix_fmt", "yuv420p", "-preset", "ultrafast", "-c:a", "aac"}) + QStringList{out("large.mp4")});
    for (const char* seconds : {"2.4", "2.5", "0.4"}) {
      ffmpeg(sine(QString::fromUtf8(seconds).toDouble(), 48000) + QStringList{out(QStringLiteral("clip-%1.wav").arg(QString::fromUtf8(seconds)).toUtf8().constData())});
    }
    ffmpeg(sine(1, 48000) + sine(3, 48000, 1000) + args({"-map", "0", "-map", "1", "-c:a", "aac"}) + QStringList{out("two-sounds.mp4")});

    QFile whole(fixture("plain.mp4"));
    QFile cut(fixture("truncated.mp4"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(whole.size() / 2));
    cut.close();
    QFile text(fixture("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Agenda: nothing to hear here.\n");
    text.close();
    // A sound track whose codec no decoder knows: the WAV format tag 0x1234.
    QFile::copy(fixture("tone.wav"), fixture("unknown-codec.wav"));
    QFile unknown(fixture("unknown-codec.wav"));
    ASSERT_TRUE(unknown.open(QIODevice::ReadWrite));
    unknown.seek(20);
    unknown.write("\x34\x12", 2);
  }
  static void TearDownTestSuite() { fixtures.reset(); }

  void SetUp() override {
    previousTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toUtf8());
  }
  void TearDown() override { qputenv("TMPDIR", previousTemp); }

  static QString fixture(const char* name) { return fixtures->filePath(QString::fromUtf8(name)); }
  QStringList scratchFiles() const { return QDir(temp.path()).entryList(QDir::Files); }

  static inline std::unique_ptr<QTemporaryDir> fixtures;
  QTemporaryDir temp;
  QByteArray previousTemp;
};

TEST_F(MediaImportTest, SoundBecomesA48kHzMonoWavWithExactHeader) {
  struct Case {
    const char* file;
    double seconds;
    bool video;
  };
  for (const auto& [file, seconds, video] : {Case{"stereo-aac-video.mp4", 2, true}, Case{"mono.mp3", 3, false},
                                             Case{"tone.wav", 2, false}}) {
    SCOPED_TRACE(file);
    auto prepared = MediaImport::prepare(fixture(file));
    ASSERT_TRUE(prepared) << prepared.error().toStdString();
    const auto header = test::readWavHeader(prepared->wavPath);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->channels, 1);
    EXPECT_EQ(header->sampleRate, 48000U);
    EXPECT_EQ(header->bitsPerSample, 16);
    EXPECT_EQ(header->format, 1);
    EXPECT_EQ(header->riffSize, header->dataSize + 36);
    EXPECT_EQ(header->dataSize, header->fileSize - 44);
    EXPECT_NEAR(header->dataSize / 96000.0, seconds, 0.06);
    EXPECT_EQ(prepared->durationSecs, std::llround(seconds));
    EXPECT_EQ(prepared->videoPath.has_value(), video);
    QFile raw(prepared->wavPath);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.read(44);
    EXPECT_EQ(bytes.mid(28, 4), QByteArray("\x00\x77\x01\x00", 4));  // byte rate 96000
    EXPECT_EQ(bytes.mid(32, 2), QByteArray("\x02\x00", 2));          // block align 2
    prepared->cleanup();
    EXPECT_EQ(scratchFiles(), QStringList{});
  }
}

TEST_F(MediaImportTest, ScratchFilesAreNamedByAnUpperCaseUuidInTheTemporaryFolder) {
  auto prepared = MediaImport::prepare(fixture("stereo-aac-video.mp4"));
  ASSERT_TRUE(prepared && prepared->videoPath);
  const QRegularExpression name(QStringLiteral("^mnut-import-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.(wav|mp4)$"));
  const QStringList files = scratchFiles();
  ASSERT_EQ(files.size(), 2);
  for (const QString& file : files) EXPECT_TRUE(name.match(file).hasMatch()) << file.toStdString();
  EXPECT_EQ(QFileInfo(prepared->wavPath).dir().path(), temp.path());
  prepared->cleanup();
  prepared->cleanup();
  EXPECT_EQ(scratchFiles(), QStringList{});
}

TEST_F(MediaImportTest, DurationRoundsHalvesAwayFromZeroAndNeverGoesNegative) {
  struct Case {
    const char* file;
    int64_t seconds;
  };
  for (const auto& [file, seconds] : {Case{"clip-2.4.wav", 2}, Case{"clip-2.5.wav", 3}, Case{"clip-0.4.wav", 0}}) {
    auto prepared = MediaImport::prepare(fixture(file));
    ASSERT_TRUE(prepared) << file;
    EXPECT_EQ(prepared->durationSecs, seconds) << file;
    prepared->cleanup();
  }
  EXPECT_EQ(MediaImport::roundedDuration(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(MediaImport::roundedDuration(std::numeric_limits<double>::infinity()), 0);
  EXPECT_EQ(MediaImport::roundedDuration(-3.0), 0);
}

TEST_F(MediaImportTest, StartIsTheFileBirthTimeOrNow) {
  const qint64 before = QDateTime::currentSecsSinceEpoch();
  auto prepared = MediaImport::prepare(fixture("tone.wav"));
  ASSERT_TRUE(prepared);
  const QDateTime born = QFileInfo(fixture("tone.wav")).birthTime();
  if (born.isValid()) {
    EXPECT_EQ(prepared->startedAt, born.toSecsSinceEpoch());
  } else {
    EXPECT_GE(prepared->startedAt, before);
    EXPECT_LE(prepared->startedAt, QDateTime::currentSecsSinceEpoch());
  }
  prepared->cleanup();
}

TEST_F(MediaImportTest, OnlyTheFirstSoundTrackIsTaken) {
  auto prepared = MediaImport::prepare(fixture("two-sounds.mp4"));
  ASSERT_TRUE(prepared);
  const auto header = test::readWavHeader(prepared->wavPath);
  ASSERT_TRUE(header);
  EXPECT_NEAR(header->dataSize / 96000.0, 1.0, 0.06);
  prepared->cleanup();
}

TEST_F(MediaImportTest, VideoBecomesAVideoOnlyH264FileWithin1080pKeepingItsRotation) {
  struct Case {
    const char* file;
    int width;
    int height;
    int rotation;
  };
  for (const auto& [file, width, height, rotation] :
       {Case{"stereo-aac-video.mp4", 320, 240, 0}, Case{"rotated.mp4", 320, 240, 90}, Case{"large.mp4", 1728, 1080, 0}}) {
    SCOPED_TRACE(file);
    auto prepared = MediaImport::prepare(fixture(file));
    ASSERT_TRUE(prepared && prepared->videoPath);
    const VideoProbe probe = probeVideo(*prepared->videoPath);
    EXPECT_EQ(probe.streams, 1);
    EXPECT_EQ(probe.codec, QStringLiteral("video/h264"));
    EXPECT_EQ(probe.width, width);
    EXPECT_EQ(probe.height, height);
    EXPECT_EQ(probe.rotation, rotation);
    prepared->cleanup();
  }
}

TEST(ImportVideoSize, FitsWithin1920By1080WithoutEnlargingInEvenPixels) {
  struct Case {
    QSize source;
    QSize fitted;
  };
  for (const auto& [source, fitted] : {Case{{320, 240}, {320, 240}}, Case{{3840, 2160}, {1920, 1080}},
                                       Case{{1080, 1920}, {608, 1080}}, Case{{2560, 1600}, {1728, 1080}},
                                       Case{{4000, 1000}, {1920, 480}}, Case{{321, 241}, {320, 240}}, Case{{1, 1}, {2, 2}}}) {
    EXPECT_EQ(fittedVideoSize(source), fitted) << source.width() << "x" << source.height();
  }
}

TEST_F(MediaImportTest, FailuresExplainThemselvesAndLeaveNoScratchFile) {
  struct Case {
    const char* file;
    QString message;
  };
  for (const auto& [file, message] :
       {Case{"silent.mp4", noAudio}, Case{"truncated.mp4", unreadable}, Case{"notes.txt", unreadable},
        Case{"missing.wav", unreadable}, Case{"unknown-codec.wav", QStringLiteral("Could not read the audio track.")}}) {
    auto prepared = MediaImport::prepare(fixture(file));
    ASSERT_FALSE(prepared) << file;
    EXPECT_EQ(prepared.error(), message) << file;
    EXPECT_EQ(scratchFiles(), QStringList{}) << file;
  }
}

TEST_F(MediaImportTest, SoundTooLongForTheWavSizesFailsInsteadOfWrapping) {
  const QString wav = temp.filePath(QStringLiteral("long.wav"));
  auto extracted = extractMonoWav(fixture("tone.wav"), 0, wav, 96000);
  ASSERT_FALSE(extracted);
  EXPECT_EQ(extracted.error(), QStringLiteral("The file is too long to import: its sound must be shorter than 12 hours."));
  EXPECT_TRUE(extractMonoWav(fixture("tone.wav"), 0, wav, 2 * 96000));
}

TEST_F(MediaImportTest, AWavThatCannotBeCreatedFailsTheExtraction) {
  auto extracted = extractMonoWav(fixture("tone.wav"), 0, temp.filePath(QStringLiteral("gone/import.wav")));
  ASSERT_FALSE(extracted);
  EXPECT_EQ(extracted.error(), QStringLiteral("Could not create a temporary WAV file."));
}

}  // namespace
}  // namespace minutari::app
