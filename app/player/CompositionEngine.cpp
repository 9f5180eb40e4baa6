#include "app/player/CompositionEngine.h"

#include <algorithm>
#include <cmath>

namespace minutari::app {

namespace {

int64_t framesOf(const std::unique_ptr<PlaybackTrack>& track) { return track ? track->frames() : 0; }

}  // namespace

CompositionEngine::CompositionEngine(std::unique_ptr<PlaybackTrack> mic, std::unique_ptr<PlaybackTrack> sys,
                                     int64_t minimumFrames, std::unique_ptr<AudioOutput> output)
    : mic_(std::move(mic)),
      sys_(std::move(sys)),
      totalFrames_(std::max({framesOf(mic_), framesOf(sys_), minimumFrames})),
      output_(std::move(output)) {}

// The output stops first: its thread must not be in `render` while the tracks go. Resetting the pointer
// instead would leave a render already running to read the output through a null pointer.
CompositionEngine::~CompositionEngine() { output_->close(); }

std::expected<void, QString> CompositionEngine::start(std::function<void()> onEnd, AudioOutput::Lost onLost) {
  onEnd_ = std::move(onEnd);
  return output_->open([this](std::span<float> interleaved) { render(interleaved); }, std::move(onLost));
}

TrackExtents CompositionEngine::extents() const {
  const auto share = [this](const std::unique_ptr<PlaybackTrack>& track) {
    return totalFrames_ > 0 ? static_cast<double>(framesOf(track)) / static_cast<double>(totalFrames_) : 1.0;
  };
  return {share(mic_), share(sys_)};
}

double CompositionEngine::positionSecs() const {
  const int64_t heard = std::clamp<int64_t>(handedOut_.load() - output_->queuedFrames(), 0, totalFrames_);
  return static_cast<double>(heard) / PlaybackTrack::sampleRate;
}

void CompositionEngine::setGains(TrackGains gains) {
  micGain_ = gains.mic;
  sysGain_ = gains.sys;
}

void CompositionEngine::setPlaying(bool playing) { output_->setPlaying(playing); }

void CompositionEngine::seek(double secs) {
  const auto frame = std::clamp<int64_t>(std::llround(secs * PlaybackTrack::sampleRate), 0, totalFrames_);
  {
    const std::lock_guard lock(mutex_);
    handedOut_ = frame;
    endReported_ = false;
  }
  // Only after the move: the output asks for audio again once its queue is dropped, and that audio must
  // come from the new position. A block it asked for in between is dropped with the queue; the clock
  // counts it, so what is heard and the clock agree.
  output_->discardQueued();
}

void CompositionEngine::render(std::span<float> interleaved) {
  std::ranges::fill(interleaved, 0.0F);
  {
    const std::lock_guard lock(mutex_);
    const int64_t from = handedOut_.load();
    if (from < totalFrames_) {
      if (mic_) mic_->mixInto(from, interleaved, micGain_.load());
      if (sys_) sys_->mixInto(from, interleaved, sysGain_.load());
    }
    handedOut_ = from + static_cast<int64_t>(interleaved.size() / 2);
  }
  for (float& sample : interleaved) sample = std::clamp(sample, -1.0F, 1.0F);
  // Past the end the output is fed silence until what was queued has been heard.
  if (handedOut_.load() - output_->queuedFrames() >= totalFrames_ && !endReported_.exchange(true) && onEnd_) onEnd_();
}

}  // namespace minutari::app
