#include "app/library/MeetingVideoNames.h"

#include "app/bridge/CoreValues.h"
#include "app/library/FrameAnalysis.h"
#include "app/platform/ocr/TesseractTextRecognizer.h"
#include "app/platform/video/FfmpegFrameGrabber.h"
#include "app/support/Logging.h"
#include "app/support/PoolJob.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace minutari::app {
namespace {

constexpr int maxConcurrentFrames = 4;
constexpr double minimumTurnSeconds = 3;
constexpr double turnProbes[] = {0.35, 0.5, 0.65};

// Probe times count in whole quarter seconds, so probes that close collapse into one.
class ProbeTicks {
 public:
  explicit ProbeTicks(double duration) : duration_(duration) {}

  // Only times clear of the video's first and last half second count.
  void add(double seconds) {
    if (seconds > 0.5 && seconds < duration_ - 0.5) ticks_.insert(static_cast<int64_t>(std::trunc(seconds * 4)));
  }
  QList<double> seconds() const {
    QList<double> times;
    for (const int64_t tick : ticks_) times.append(static_cast<double>(tick) * 0.25);
    return times;
  }

 private:
  double duration_;
  std::set<int64_t> ticks_;
};

QList<double> evenlyThinned(const QList<double>& times, int maxTotal) {
  if (times.size() <= maxTotal) return times;
  QList<double> kept;
  const auto count = static_cast<double>(times.size());
  for (int j = 0; j < maxTotal; ++j) {
    const auto index = static_cast<qsizetype>(std::trunc(count / maxTotal * j));
    kept.append(times.at(std::min(times.size() - 1, index)));
  }
  return kept;
}

// A decimal count, signed or not; anything else counts as none.
int countIn(const QString& message) {
  std::string text = message.toStdString();
  if (text.starts_with('+') && !text.starts_with("+-")) text.erase(0, 1);
  int count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  return error == std::errc() && end == text.data() + text.size() ? count : 0;
}

}  // namespace

MeetingVideoNames::Tools MeetingVideoNames::platformTools() {
  return Tools{
      .openVideo = [](const FilePath& path) -> std::unique_ptr<FrameGrabber> { return FfmpegFrameGrabber::open(path); },
      .makeRecognizer = []() -> std::unique_ptr<TextRecognizer> { return TesseractTextRecognizer::create(); },
  };
}

MeetingVideoNames::MeetingVideoNames(Tools tools) : tools_(std::move(tools)) {}

void MeetingVideoNames::attribute(const QString& meetingID, const FilePath& videoPath, int baseline, int maxFrames,
                                  Done done) {
  runOnPool(
      QCoreApplication::instance(),
      [this, meetingID, videoPath, baseline, maxFrames] { return attributeNow(meetingID, videoPath, baseline, maxFrames); },
      std::move(done));
}

std::optional<int> MeetingVideoNames::attributeNow(const QString& meetingID, const FilePath& videoPath, int baseline,
                                                   int maxFrames) const {
  if (!videoPath.isFile()) return std::nullopt;
  double duration = 0;
  if (const auto video = tools_.openVideo(videoPath)) duration = video->durationSeconds();
  if (!(duration > 1)) return std::nullopt;

  const QList<FrameSample> samples = sampleFrames(videoPath, adaptiveTimes(meetingID, duration, baseline, maxFrames));
  if (samples.isEmpty()) return std::nullopt;

  const CoreOutcome outcome = takeResult(
      ffi::library_video_attribute_speakers(meetingID.toStdString(), frameSampleDocument(samples).toStdString()),
      u"library_video_attribute_speakers");
  if (!outcome.ok) return std::nullopt;
  const int applied = countIn(outcome.message);
  qCInfo(lcMeetingVideoNames).noquote()
      << QStringLiteral("MeetingVideoNames: %1 video-backed name(s) for meeting %2").arg(applied).arg(meetingID);
  return applied;
}

QList<double> MeetingVideoNames::adaptiveTimes(const QString& meetingID, double duration, int baseline, int maxTotal) {
  ProbeTicks ticks(duration);
  for (int i = 0; i < baseline; ++i) ticks.add(duration * (i + 0.5) / baseline);

  const auto turns = takeList(ffi::library_list_segments(meetingID.toStdString()), [](const ffi::SegmentFfiRef& segment) {
    return std::tuple(toQString(segment.speaker()), segment.start_ms(), segment.end_ms());
  });
  for (const auto& [speaker, startMs, endMs] : turns) {
    if (!speaker.startsWith(QStringLiteral("Speaker "))) continue;
    const double start = static_cast<double>(startMs) / 1000;
    const double length = static_cast<double>(endMs) / 1000 - start;
    if (length < minimumTurnSeconds) continue;
    for (const double share : turnProbes) ticks.add(start + share * length);
  }
  return evenlyThinned(ticks.seconds(), maxTotal);
}

QList<FrameSample> MeetingVideoNames::sampleFrames(const FilePath& videoPath, const QList<double>& times) const {
  std::atomic<qsizetype> next = 0;
  std::mutex collected;
  QList<FrameSample> samples;
  // Each worker decodes with its own grabber and reads with its own recogniser, taking the next time not
  // yet started whenever it is free.
  const auto work = [&] {
    const auto grabber = tools_.openVideo(videoPath);
    if (!grabber) return;
    const auto recognizer = tools_.makeRecognizer();
    for (qsizetype index = next++; index < times.size(); index = next++) {
      if (auto sample = analyzeFrame(*grabber, recognizer.get(), times.at(index))) {
        std::lock_guard lock(collected);
        samples.append(std::move(*sample));
      }
    }
  };
  {
    std::vector<std::jthread> workers;
    for (qsizetype i = 0; i < std::min<qsizetype>(maxConcurrentFrames, times.size()); ++i) workers.emplace_back(work);
  }
  std::ranges::sort(samples, {}, &FrameSample::t);
  return samples;
}

}  // namespace minutari::app
