#pragma once

#include "app/library/FrameSample.h"
#include "app/library/VideoNameReading.h"
#include "app/platform/ocr/TextRecognizer.h"
#include "app/platform/video/FrameGrabber.h"

#include <functional>
#include <memory>

namespace minutari::app {

// Reads the participants' names from a meeting's window video: probes frames across the video and inside
// the turns of the far-side speakers who have no name yet, reads the names on the video tiles and where the
// speaker highlight is, and hands the samples to the core, which names the speakers it is sure of.
class MeetingVideoNames final : public VideoNameReading {
 public:
  // What the reading opens: a grabber per thread for a video file (none when it cannot be read) and a text
  // recogniser per thread (none when there is none to be had).
  struct Tools {
    std::function<std::unique_ptr<FrameGrabber>(const FilePath& videoPath)> openVideo;
    std::function<std::unique_ptr<TextRecognizer>()> makeRecognizer;
  };
  // FFmpeg's frames and Tesseract's text.
  static Tools platformTools();

  explicit MeetingVideoNames(Tools tools = platformTools());

  // Runs `attributeNow` on the thread pool and answers on the GUI thread.
  void attribute(const QString& meetingID, const FilePath& videoPath, int baseline, int maxFrames,
                 Done done) override;
  // How many names the core applied; none when the video gave no sample or the core failed. Blocks for as
  // long as the frames take: never on the GUI thread.
  std::optional<int> attributeNow(const QString& meetingID, const FilePath& videoPath, int baseline,
                                  int maxFrames) const;

  // The probe times in seconds, ascending and on quarter seconds: `baseline` evenly over the video and three
  // inside every turn of 3 s or more of a speaker still labelled "Speaker …", at most `maxTotal`, thinned
  // evenly.
  static QList<double> adaptiveTimes(const QString& meetingID, double duration, int baseline, int maxTotal);
  // The samples of the frames at `times` that show names or a highlight, by time; four frames at a time.
  QList<FrameSample> sampleFrames(const FilePath& videoPath, const QList<double>& times) const;

 private:
  Tools tools_;
};

}  // namespace minutari::app
