#pragma once

#include "app/player/AudioTrackMode.h"
#include "app/player/PlaybackTrack.h"
#include "app/platform/pulse/AudioOutput.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <span>

namespace minutari::app {

// The share of a meeting's timeline each of its tracks covers, from the start: below 1 for a track that ended
// early (its capture stopped before the meeting did), 0 for an absent one.
struct TrackExtents {
  double mic = 1;
  double sys = 1;
  bool operator==(const TrackExtents&) const = default;
};

// Plays the two tracks of a meeting together on one timeline: each block the output asks for is
// read from both and mixed with the gains of the moment, so a change of track mode is heard within
// the output's short queue. The timeline lasts as long as the longest track (or the video, when longer);
// a shorter track is silent after its end. The clock is the timeline frame of the last frame handed to
// the output minus the frames it still queues.
class CompositionEngine {
 public:
  // Either track may be absent (a copy without frames).
  CompositionEngine(std::unique_ptr<PlaybackTrack> mic, std::unique_ptr<PlaybackTrack> sys, int64_t minimumFrames,
                    std::unique_ptr<AudioOutput> output);
  ~CompositionEngine();
  CompositionEngine(const CompositionEngine&) = delete;
  CompositionEngine& operator=(const CompositionEngine&) = delete;

  // Opens the output, paused. `onEnd` is called once, on the output's thread, when the end is heard;
  // `onLost` as the output's own `Lost`.
  std::expected<void, QString> start(std::function<void()> onEnd, AudioOutput::Lost onLost);

  int64_t totalFrames() const { return totalFrames_; }
  double durationSecs() const { return static_cast<double>(totalFrames_) / PlaybackTrack::sampleRate; }
  TrackExtents extents() const;
  // The heard position; any thread.
  double positionSecs() const;

  void setGains(TrackGains gains);
  void setPlaying(bool playing);
  void seek(double secs);

 private:
  void render(std::span<float> interleaved);

  std::unique_ptr<PlaybackTrack> mic_;
  std::unique_ptr<PlaybackTrack> sys_;
  int64_t totalFrames_;
  std::unique_ptr<AudioOutput> output_;
  std::function<void()> onEnd_;
  // Serialises reading the tracks with a seek.
  std::mutex mutex_;
  std::atomic<int64_t> handedOut_{0};
  std::atomic<float> micGain_{1.0F};
  std::atomic<float> sysGain_{1.0F};
  std::atomic<bool> endReported_{false};
};

}  // namespace minutari::app
