// Reading names from a meeting's window video: probe times, the name test, the highlight, the document the
// core receives, and the whole reading over scripted frames and over a real video with Tesseract.
#include "app/library/FrameAnalysis.h"
#include "app/library/MeetingVideoNames.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/app/testing/LoggedMessages.h"
#include "tests/app/testing/MeetingVideoFixture.h"
#include "tests/app/testing/QtPrinting.h"
#include "tests/support/work.hpp"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>

namespace minutari::app {
namespace {

using fake::FakeCore;

SegmentFfi turn(const char* speaker, double start, double end) {
  return SegmentFfi{.start_ms = std::llround(start * 1000), .end_ms = std::llround(end * 1000), .speaker = speaker};
}

struct ProbeCase {
  const char* what;
  double duration;
  int baseline;
  int maxTotal;
  std::vector<SegmentFfi> segments;
  QList<double> expected;
};

TEST(MeetingVideoNames, ProbeTimes) {
  const std::vector<ProbeCase> cases{
      {"probes in one quarter second collapse", 600, 0, 320,
       {turn("Speaker 1", 9.25, 12.25), turn("Speaker 2", 8.95, 11.95)}, {10.0, 10.25, 10.75, 11.0}},
      {"a 2.9 s turn adds nothing, a 3 s turn three probes", 600, 0, 320,
       {turn("Speaker 1", 200, 202.9), turn("Speaker 1", 100, 103)}, {101.0, 101.5, 101.75}},
      {"only placeholder labels count", 600, 0, 320,
       {turn("Me", 10, 20), turn("Other", 30, 40), turn("Anna", 50, 60), turn("speaker 2", 70, 80),
        turn("Speaker", 90, 100), turn("Speaker 3", 110, 120)},
       {113.5, 115.0, 116.5}},
      {"the first and last half second are dropped", 2, 2, 320, {}, {}},
      {"inside the window", 2, 3, 320, {}, {1.0}},
      {"the grid's ends fall on the window's edges", 70, 70, 320, {}, [] {
         QList<double> times;
         for (int i = 1; i < 69; ++i) times.append(i + 0.5);
         return times;
       }()},
      {"baseline 0 gives no grid", 60, 0, 320, {}, {}},
      {"a negative baseline gives no grid", 60, -3, 320, {}, {}},
      {"maxTotal 0 gives nothing", 60, 10, 0, {turn("Speaker 1", 10, 20)}, {}},
  };
  for (const ProbeCase& probe : cases) {
    FakeCore core;
    core.handlers().library_list_segments = [&](std::string id) {
      EXPECT_EQ(id, "m1");
      return probe.segments;
    };
    EXPECT_EQ(MeetingVideoNames::adaptiveTimes(QStringLiteral("m1"), probe.duration, probe.baseline, probe.maxTotal),
              probe.expected)
        << probe.what;
  }
}

TEST(MeetingVideoNames, ManyProbesAreThinnedEvenlyKeepingTheFirst) {
  FakeCore core;
  const QList<double> all = MeetingVideoNames::adaptiveTimes(QStringLiteral("m1"), 401, 400, 400);
  ASSERT_EQ(all.size(), 400);
  const QList<double> kept = MeetingVideoNames::adaptiveTimes(QStringLiteral("m1"), 401, 400, 320);
  ASSERT_EQ(kept.size(), 320);
  for (int j = 0; j < 320; ++j) ASSERT_EQ(kept.at(j), all.at(static_cast<int>(1.25 * j))) << j;
  EXPECT_EQ(kept.mid(0, 6), (QList<double>{all[0], all[1], all[2], all[3], all[5], all[6]}));
}

TEST(MeetingVideoNames, LooksLikeName) {
  const std::vector<std::pair<QString, bool>> cases{
      {QStringLiteral("Anna Schmidt"), true},
      {QStringLiteral("Dr. Anna Smith"), true},
      {QStringLiteral("Мария Петрова"), true},
      {QStringLiteral("Jose\u0301"), true},
      {QStringLiteral("Ann"), true},
      {QStringLiteral("Anna-Lena"), false},
      {QStringLiteral("O'Brien"), false},
      {QStringLiteral("anna"), false},
      {QStringLiteral("Anna Maria Lena Schmidt"), false},
      {QStringLiteral("Share"), false},
      {QStringLiteral("Anna Share"), false},
      {QStringLiteral("Jo"), false},
      {QStringLiteral("Ne\u0301"), false},
      {QStringLiteral("Anna 3"), false},
      {QStringLiteral("Anna \u0663"), false},
      {QStringLiteral("Anna_S"), false},
      {QString(), false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(looksLikeName(text), expected) << text.toStdString();
}

// A white picture with accent pixels on `count` examined positions of row 10 and on unexamined odd
// positions, and a row of a blue that is not quite the accent.
QImage accentPicture(int count) {
  QImage picture(420, 100, QImage::Format_RGBA8888);
  picture.fill(Qt::white);
  for (int k = 0; k < count; ++k) picture.setPixelColor(2 * k, 10, QColor(60, 130, 240));
  for (int x = 1; x < 420; x += 2) picture.setPixelColor(x, 11, QColor(60, 130, 240));
  for (int x = 0; x < 420; x += 2) picture.setPixelColor(x, 20, QColor(40, 130, 240));
  return picture;
}

TEST(MeetingVideoNames, AccentCentroidNeedsMoreThan200Pixels) {
  EXPECT_EQ(accentCentroid(accentPicture(200)), AccentCentroid());
  // Mean x 200 of 420, y 10 of 100, 201 of 210 × 50 examined pixels.
  EXPECT_EQ(accentCentroid(accentPicture(201)), (AccentCentroid{476, 100, 19}));
  EXPECT_EQ(accentCentroid(QImage()), AccentCentroid());
}

TEST(MeetingVideoNames, DocumentIsCompactWithIntegersAsIntegers) {
  EXPECT_EQ(frameSampleDocument({FrameSample{.t = 12.25, .activeCx = 503, .activeCy = 412, .accentPm = 37}}),
            QByteArray(R"([{"accent_pm":37,"active_cx":503,"active_cy":412,"t":12.25,"tiles":[]}])"));
  const FrameSample names{.t = 3, .tiles = {Tile{QStringLiteral("Мария Петрова"), 250, 800}, Tile{QStringLiteral("Bo Li"), 0, 1000}}};
  EXPECT_EQ(frameSampleDocument({names}),
            QStringLiteral(R"([{"accent_pm":0,"active_cx":-1,"active_cy":-1,"t":3,"tiles":[{"cx":250,"cy":800,"name":"Мария Петрова"},{"cx":0,"cy":1000,"name":"Bo Li"}]}])")
                .toUtf8());
}

// Frames of a scripted video: a picture with a highlight at the times listed, else a plain one; none at
// the times it cannot decode. Counts how many frames are decoded at once.
struct ScriptedVideo {
  double duration = 30;
  QList<double> highlighted;
  QList<double> undecodable;
  std::atomic<int> open{0};
  std::atomic<int> busy{0};
  std::atomic<int> mostBusy{0};
  std::atomic<int> opened{0};
};

class ScriptedGrabber final : public FrameGrabber {
 public:
  explicit ScriptedGrabber(ScriptedVideo& video) : video_(video) { ++video_.opened; }
  double durationSeconds() const override { return video_.duration; }
  std::optional<QImage> frameAt(double seconds) override {
    const int now = ++video_.busy;
    for (int most = video_.mostBusy; now > most && !video_.mostBusy.compare_exchange_weak(most, now);) {
    }
    minutari::test::take_time(std::chrono::milliseconds(5));
    --video_.busy;
    if (video_.undecodable.contains(seconds)) return std::nullopt;
    QImage picture(64, 64, QImage::Format_RGBA8888);
    picture.fill(video_.highlighted.contains(seconds) ? QColor(60, 130, 240) : QColor(Qt::white));
    picture.setText(QStringLiteral("t"), QString::number(seconds));
    return picture;
  }

 private:
  ScriptedVideo& video_;
};

// Reads the scripted lines on frames whose time is listed, and nothing on the others.
class ScriptedRecognizer final : public TextRecognizer {
 public:
  ScriptedRecognizer(QMap<double, QList<RecognizedLine>> lines) : lines_(std::move(lines)) {}
  QList<RecognizedLine> recognize(const QImage& picture) override {
    return lines_.value(picture.text(QStringLiteral("t")).toDouble());
  }

 private:
  QMap<double, QList<RecognizedLine>> lines_;
};

class MeetingVideoNamesReading : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    videoPath_ = dir_.filePath(QStringLiteral("window.mp4"));
    QFile file(videoPath_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Every grid time of a 30 s video with baseline 10: 1.5, 4.5, ... 28.5.
    core_.handlers().library_video_attribute_speakers = [this](std::string id, std::string document) {
      sent_.append({QString::fromStdString(id), QByteArray::fromStdString(document)});
      return coreAnswer_;
    };
  }

  MeetingVideoNames reader() {
    return MeetingVideoNames({.openVideo = [this](const FilePath& path) -> std::unique_ptr<FrameGrabber> {
                                if (path != videoPath_) return nullptr;
                                return std::make_unique<ScriptedGrabber>(video_);
                              },
                              .makeRecognizer = [this]() -> std::unique_ptr<TextRecognizer> {
                                ++recognizers_;
                                return std::make_unique<ScriptedRecognizer>(lines_);
                              }});
  }

  std::optional<int> attribute(const QString& path) { return reader().attributeNow(QStringLiteral("m1"), path, 10, 320); }

  QTemporaryDir dir_;
  QString videoPath_;
  FakeCore core_;
  ScriptedVideo video_;
  QMap<double, QList<RecognizedLine>> lines_;
  std::atomic<int> recognizers_{0};
  CoreResult coreAnswer_{"1", true};
  QList<std::pair<QString, QByteArray>> sent_;
};

TEST_F(MeetingVideoNamesReading, SendsTheFramesWithNamesOrAHighlightInTimeOrder) {
  video_.highlighted = {4.5, 7.5, 10.5};
  video_.undecodable = {10.5};
  lines_[1.5] = {RecognizedLine{QStringLiteral("  Anna Schmidt\n"), 0.9F, 200, 300},
                 RecognizedLine{QStringLiteral("Share"), 0.9F, 500, 950},
                 RecognizedLine{QStringLiteral("Boris Petrov"), 0.4F, 700, 300},
                 RecognizedLine{QStringLiteral("David Chen"), 0.41F, 700, 800}};
  lines_[7.5] = {RecognizedLine{QStringLiteral("Мария Петрова"), 0.8F, 250, 750}};

  EXPECT_EQ(attribute(videoPath_), 1);

  ASSERT_EQ(sent_.size(), 1);
  EXPECT_EQ(sent_[0].first, QStringLiteral("m1"));
  EXPECT_EQ(sent_[0].second,
            QStringLiteral(R"([{"accent_pm":0,"active_cx":-1,"active_cy":-1,"t":1.5,"tiles":[{"cx":200,"cy":300,"name":"Anna Schmidt"},{"cx":700,"cy":800,"name":"David Chen"}]},)"
                           R"({"accent_pm":1000,"active_cx":484,"active_cy":484,"t":4.5,"tiles":[]},)"
                           R"({"accent_pm":1000,"active_cx":484,"active_cy":484,"t":7.5,"tiles":[{"cx":250,"cy":750,"name":"Мария Петрова"}]}])")
                .toUtf8());
  EXPECT_LE(video_.mostBusy, 4);
  EXPECT_GE(video_.mostBusy, 2) << "frames are read side by side";
  // One grabber for the length, then one grabber and one recogniser per worker.
  EXPECT_EQ(video_.opened, 5);
  EXPECT_EQ(recognizers_, 4);
}

TEST_F(MeetingVideoNamesReading, NothingToReadNeverCallsTheCore) {
  video_.duration = 30;
  EXPECT_EQ(attribute(videoPath_), std::nullopt) << "no frame shows anything";
  video_.highlighted = {4.5};
  EXPECT_EQ(attribute(QString()), std::nullopt);
  EXPECT_EQ(attribute(dir_.filePath(QStringLiteral("missing.mp4"))), std::nullopt);
  EXPECT_EQ(attribute(dir_.path()), std::nullopt) << "a folder is no video";
  video_.duration = 1;
  EXPECT_EQ(attribute(videoPath_), std::nullopt);
  EXPECT_TRUE(sent_.isEmpty());
  EXPECT_EQ(core_.callCount("library_list_segments"), 1U) << "only the reading with a long enough video probes";
}

TEST_F(MeetingVideoNamesReading, TheCoresAnswerIsTheCount) {
  video_.highlighted = {4.5};
  const std::vector<std::pair<std::string, int>> answers{{"3", 3}, {"+2", 2}, {"-1", -1}, {"", 0}, {"x", 0}, {"2x", 0}, {" 3", 0}};
  for (const auto& [message, count] : answers) {
    coreAnswer_ = CoreResult{message, true};
    EXPECT_EQ(attribute(videoPath_), count) << message;
  }
  minutari::test::LoggedMessages logged;
  coreAnswer_ = CoreResult{"parse video frame samples: bad", false};
  EXPECT_EQ(attribute(videoPath_), std::nullopt);
  EXPECT_TRUE(logged.contains(QStringLiteral("library_video_attribute_speakers refused: parse video frame samples: bad")));
}

TEST_F(MeetingVideoNamesReading, AnswersLaterOnTheGuiThread) {
  video_.highlighted = {4.5};
  coreAnswer_ = CoreResult{"2", true};
  auto names = reader();
  std::optional<std::optional<int>> answer;
  names.attribute(QStringLiteral("m1"), videoPath_, 10, 320, [&](std::optional<int> count) {
    EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    answer = count;
  });
  EXPECT_FALSE(answer);
  ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
  EXPECT_EQ(*answer, 2);
}

// Real files through FFmpeg; the frames are never read as text here.
class MeetingVideoNamesFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    core_.handlers().library_video_attribute_speakers = [](std::string, std::string) { return CoreResult{"0", true}; };
  }

  std::optional<int> attribute(const QString& path) {
    MeetingVideoNames names({.openVideo = MeetingVideoNames::platformTools().openVideo,
                             .makeRecognizer = [] { return std::unique_ptr<TextRecognizer>(); }});
    return names.attributeNow(QStringLiteral("m1"), path, 10, 320);
  }

  QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

  QTemporaryDir dir_;
  FakeCore core_;
};

TEST_F(MeetingVideoNamesFiles, UnreadableOrShortVideosGiveNone) {
  const GalleryVideo gallery{.names = {QStringLiteral("Anna Schmidt")}, .seconds = 1};
  ASSERT_TRUE(writeMeetingVideo(path("short.mp4"), gallery));
  EXPECT_EQ(attribute(path("short.mp4")), std::nullopt);

  ASSERT_TRUE(writeMeetingVideo(path("long.mp4"), GalleryVideo{.names = {QStringLiteral("Anna Schmidt")}, .seconds = 4}));
  EXPECT_EQ(attribute(path("long.mp4")), 0) << "the highlight alone makes a sample";
  QFile whole(path("long.mp4"));
  ASSERT_TRUE(whole.copy(path("truncated.mp4")));
  QFile truncated(path("truncated.mp4"));
  ASSERT_TRUE(truncated.resize(whole.size() / 2));
  EXPECT_EQ(attribute(path("truncated.mp4")), std::nullopt);

  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                                          QStringLiteral("-i"), QStringLiteral("sine=duration=4"), QStringLiteral("-c:a"),
                                          QStringLiteral("aac"), path("audio.mp4")});
  ASSERT_TRUE(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0) << ffmpeg.readAllStandardError().toStdString();
  EXPECT_EQ(attribute(path("audio.mp4")), std::nullopt);
  EXPECT_EQ(core_.callCount("library_video_attribute_speakers"), 1U);
}

TEST(MeetingVideoNamesEndToEnd, ReadsTheTilesAndFollowsTheHighlight) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const GalleryVideo gallery{.names = {QStringLiteral("Anna Schmidt"), QStringLiteral("Boris Petrov"),
                                       QStringLiteral("Мария Петрова"), QStringLiteral("David Chen")},
                             .seconds = 8,
                             .turnSeconds = 4};
  const QString videoPath = dir.filePath(QStringLiteral("window.mp4"));
  ASSERT_TRUE(writeMeetingVideo(videoPath, gallery));

  FakeCore core;
  QByteArray sent;
  core.handlers().library_video_attribute_speakers = [&](std::string, std::string document) {
    sent = QByteArray::fromStdString(document);
    return CoreResult{"0", true};
  };
  EXPECT_EQ(MeetingVideoNames().attributeNow(QStringLiteral("m1"), videoPath, 8, 320), 0);

  const QJsonArray samples = QJsonDocument::fromJson(sent).array();
  ASSERT_FALSE(samples.isEmpty()) << sent.toStdString();
  QSet<QString> names;
  int followed = 0;
  for (const auto& value : samples) {
    const QJsonObject sample = value.toObject();
    // The frame shown may lie up to a second either side of the probe.
    const double t = sample[QStringLiteral("t")].toDouble();
    if (gallery.speakingTile(t - 1) == gallery.speakingTile(t + 1)) {
      EXPECT_NEAR(sample[QStringLiteral("active_cx")].toInt(), gallery.tileCentreX(gallery.speakingTile(t)), 30) << t;
      ++followed;
    }
    for (const auto& tile : sample[QStringLiteral("tiles")].toArray()) names.insert(tile.toObject()[QStringLiteral("name")].toString());
  }
  EXPECT_GE(followed, 4);
  for (const QString& name : gallery.names) EXPECT_TRUE(names.contains(name)) << name.toStdString() << " in " << sent.toStdString();
}

}  // namespace
}  // namespace minutari::app
