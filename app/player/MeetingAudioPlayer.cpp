#include "app/player/MeetingAudioPlayer.h"

#include "app/bridge/CoreValues.h"
#include "app/player/CompositionEngine.h"
#include "app/player/DecodeError.h"
#include "app/player/MeetingVideo.h"
#include "app/player/OpusTrack.h"
#include "app/player/WavTrack.h"
#include "app/platform/pulse/PulseAudioOutput.h"
#include "app/support/GuiThread.h"
#include "app/support/Logging.h"
#include "app/support/PoolJob.h"

#include <algorithm>
#include <cmath>
#include <expected>

namespace minutari::app {

namespace {

constexpr double rewindWithinSecs = 0.1;

using OpenedTrack = std::expected<std::unique_ptr<PlaybackTrack>, QString>;

// A track without frames adds nothing to the timeline and is left out.
OpenedTrack leftOutWhenEmpty(std::unique_ptr<PlaybackTrack> track) {
  if (track->frames() == 0) track.reset();
  return track;
}

// The stored track itself when it is an Ogg Opus file the player can read and seek in, so playback starts at
// once; otherwise the playback copy the core decodes, which also names why a track it cannot read is refused.
// `which` names the track in that reason.
OpenedTrack openTrack(const FilePath& stored, const QString& which) {
  if (auto direct = OpusTrack::open(stored)) return leftOutWhenEmpty(std::move(*direct));
  const auto copy = takePathResult(ffi::playback_wav_for_opus(stored.toStdString()));
  if (!copy)
    return std::unexpected(DecodeError{which + QStringLiteral(" decode failed: ") + copy.error()}.diagnostic());
  auto track = WavTrack::open(*copy);
  if (!track) return std::unexpected(track.error());
  return leftOutWhenEmpty(std::move(*track));
}

QList<float> peaks(const FilePath& trackPath) {
  return takeList(ffi::waveform_buckets(trackPath.toStdString(), MeetingAudioPlayer::waveformBuckets),
                  [](float value) { return value; });
}

}  // namespace

struct MeetingAudioPlayer::Opened {
  // The two tracks until the engine takes them; either is absent when it has no frames.
  std::unique_ptr<PlaybackTrack> mic;
  std::unique_ptr<PlaybackTrack> sys;
  // No engine yet while only the tracks are open; the reason when either step failed.
  std::expected<std::unique_ptr<CompositionEngine>, QString> engine;
  std::unique_ptr<VideoFile> video;
  std::optional<QString> videoSkipped;
  // The engine failed for want of an output, which a later attempt may find.
  bool outputFailed = false;
};

MeetingAudioPlayer::MeetingAudioPlayer(OutputFactory outputFactory, QObject* parent)
    : QObject(parent), outputFactory_(std::move(outputFactory)) {
  if (!outputFactory_) outputFactory_ = [] { return std::make_unique<PulseAudioOutput>(); };
  positionTimer_.setInterval(positionIntervalMs);
  connect(&positionTimer_, &QTimer::timeout, this, &MeetingAudioPlayer::publishPosition);
  reconnectTimer_.setSingleShot(true);
  reconnectTimer_.setInterval(reconnectIntervalMs);
  connect(&reconnectTimer_, &QTimer::timeout, this, &MeetingAudioPlayer::reconnect);
}

MeetingAudioPlayer::~MeetingAudioPlayer() {
  video_.reset();
  engine_.reset();
}

void MeetingAudioPlayer::load(const Meeting& meeting) {
  if (isCurrent(meeting.id)) {
    // A summary renames a meeting's files: an installed engine goes on reading the files it opened, and any
    // other state starts again from the new names.
    const bool moved = meeting_ && (meeting_->playbackMicPath != meeting.playbackMicPath ||
                                    meeting_->sysPath != meeting.sysPath || meeting_->windowPath != meeting.windowPath);
    if (!moved) return;
    meeting_ = meeting;
    if (engine_) return;
    tearDown();
    setLoadError(std::nullopt);
    return startLoad();
  }
  tearDown();
  setLoadError(std::nullopt);
  setVideoPoppedOut(false);
  setLoadedMeetingID(meeting.id);
  meeting_ = meeting;
  resumeAtSecs_.reset();
  startLoad();
}

void MeetingAudioPlayer::startLoad() {
  reconnectTimer_.stop();
  const uint64_t serial = ++loadSerial_;
  const Meeting& meeting = *meeting_;
  if (!meeting.playbackMicPath.exists() || !meeting.sysPath.exists()) {
    setLoadError(QStringLiteral("audio files missing"));
    return;
  }
  setIsLoadingWaveforms(true);
  runOnPool(
      this, [mic = meeting.playbackMicPath, sys = meeting.sysPath] { return openTracks(mic, sys); },
      [this, serial](const std::shared_ptr<Opened>& opened) {
        if (serial != loadSerial_) return;
        if (!opened->engine) return failLoad(opened->engine.error());
        openComposition(serial, opened);
      });
}

std::shared_ptr<MeetingAudioPlayer::Opened> MeetingAudioPlayer::openTracks(const FilePath& micPath,
                                                                           const FilePath& sysPath) {
  auto opened = std::make_shared<Opened>();
  auto mic = openTrack(micPath, QStringLiteral("mic"));
  if (!mic) {
    opened->engine = std::unexpected(mic.error());
    return opened;
  }
  auto sys = openTrack(sysPath, QStringLiteral("sys"));
  if (!sys) {
    opened->engine = std::unexpected(sys.error());
    return opened;
  }
  opened->mic = std::move(*mic);
  opened->sys = std::move(*sys);
  return opened;
}

void MeetingAudioPlayer::openOnPool(Opened& opened, const FilePath& windowPath, const OutputFactory& factory,
                                    EndHandler onEnd, LostHandler onLost) {
  if (windowPath.exists()) {
    auto video = VideoFile::open(windowPath);
    if (video) opened.video = std::move(*video);
    else opened.videoSkipped = video.error();
  }
  const auto videoFrames =
      opened.video ? std::llround(opened.video->durationSecs() * AudioOutput::sampleRate) : int64_t{0};
  auto engine =
      std::make_unique<CompositionEngine>(std::move(opened.mic), std::move(opened.sys), videoFrames, factory());
  const CompositionEngine* raw = engine.get();
  if (auto started = engine->start([onEnd = std::move(onEnd), raw] { onEnd(raw); }, std::move(onLost)); !started) {
    opened.engine = std::unexpected(started.error());
    opened.outputFailed = true;
    return;
  }
  opened.engine = std::move(engine);
}

void MeetingAudioPlayer::openComposition(uint64_t serial, const std::shared_ptr<Opened>& opened) {
  // The end and the loss are heard on the output's thread; only the engine of that moment may act on them.
  EndHandler onEnd = [this](const CompositionEngine* engine) { postTo(this, [this, engine] { reachedEnd(engine); }); };
  LostHandler onLost = [this, serial] { postTo(this, [this, serial] { outputLost(serial); }); };
  runOnPool(
      this,
      [opened, windowPath = meeting_->windowPath, factory = outputFactory_, onEnd, onLost] {
        openOnPool(*opened, windowPath, factory, onEnd, onLost);
        return opened;
      },
      [this, serial](const std::shared_ptr<Opened>& composed) {
        if (serial != loadSerial_) return;
        install(*composed);
        if (engine_) loadWaveforms(serial);
      });
}

void MeetingAudioPlayer::install(Opened& opened) {
  if (opened.videoSkipped)
    qCWarning(lcMeetingAudioPlayer).noquote() << QStringLiteral("window video skipped: %1").arg(*opened.videoSkipped);
  setHasVideo(opened.video != nullptr);
  if (!opened.engine) {
    failLoad(opened.engine.error());
    if (opened.outputFailed) reconnectTimer_.start();
    return;
  }
  setLoadError(std::nullopt);
  engine_ = std::move(*opened.engine);
  setDurationSecs(engine_->durationSecs());
  if (opened.video) {
    const CompositionEngine* engine = engine_.get();
    video_ = std::make_unique<MeetingVideo>(std::move(opened.video), [engine] { return engine->positionSecs(); });
    Q_EMIT videoChanged();
  }
  applyTrackMode();
  if (const auto resumeAt = std::exchange(resumeAtSecs_, std::nullopt)) seekToSecs(*resumeAt);
  if (queuedSeekMs_ && queuedSeekMeetingID_ == loadedMeetingID_) {
    const int64_t ms = *std::exchange(queuedSeekMs_, std::nullopt);
    queuedSeekMeetingID_.reset();
    seek(ms);
  }
}

void MeetingAudioPlayer::loadWaveforms(uint64_t serial) {
  runOnPool(
      this,
      [mic = meeting_->playbackMicPath, sys = meeting_->sysPath] {
        return std::pair(normalized(peaks(mic)), normalized(peaks(sys)));
      },
      [this, serial, extents = engine_->extents()](const std::pair<QList<float>, QList<float>>& waveforms) {
        if (serial != loadSerial_) return;
        setWaveforms(waveforms.first, waveforms.second, extents);
        setIsLoadingWaveforms(false);
      });
}

void MeetingAudioPlayer::failLoad(const QString& reason) {
  setLoadError(QStringLiteral("audio load failed: ") + reason);
  setIsLoadingWaveforms(false);
}

void MeetingAudioPlayer::reconnect() {
  if (!meeting_ || engine_) return;
  startLoad();
}

void MeetingAudioPlayer::outputLost(uint64_t serial) {
  if (serial != loadSerial_ || !engine_) return;
  qCWarning(lcMeetingAudioPlayer) << "audio output lost; opening a new one";
  resumeAtSecs_ = engine_->positionSecs();
  tearDown();
  startLoad();
}

void MeetingAudioPlayer::tearDown() {
  positionTimer_.stop();
  const bool hadVideo = video_ != nullptr;
  video_.reset();
  engine_.reset();
  if (hadVideo) Q_EMIT videoChanged();
  setIsPlaying(false);
  setPositionSecs(0);
  setDurationSecs(0);
  setWaveforms({}, {});
  setIsLoadingWaveforms(false);
  setHasVideo(false);
}

void MeetingAudioPlayer::seek(int64_t ms) { seekToSecs(static_cast<double>(ms) / 1000.0); }

void MeetingAudioPlayer::seekToSecs(double secs) {
  if (!engine_) return;
  double target = std::min(secs, durationSecs_);
  if (std::isnan(target) || target < 0) target = 0;
  engine_->seek(target);
  setPositionSecs(target);
}

void MeetingAudioPlayer::scheduleSeek(int64_t ms, const QString& meetingID) {
  if (isCurrent(meetingID) && durationSecs_ > 0) return seek(ms);
  queuedSeekMs_ = ms;
  queuedSeekMeetingID_ = meetingID;
}

void MeetingAudioPlayer::togglePlayPause() {
  if (!engine_) return;
  if (isPlaying_) {
    engine_->setPlaying(false);
    positionTimer_.stop();
    setIsPlaying(false);
    return;
  }
  // The engine's clock, not the published position, which lags by up to one interval: near the end that
  // lag would leave playback stuck there.
  if (engine_->positionSecs() >= durationSecs_ - rewindWithinSecs) engine_->seek(0);
  engine_->setPlaying(true);
  positionTimer_.start();
  setIsPlaying(true);
}

void MeetingAudioPlayer::reachedEnd(const CompositionEngine* engine) {
  if (engine != engine_.get()) return;
  engine_->setPlaying(false);
  positionTimer_.stop();
  setIsPlaying(false);
}

void MeetingAudioPlayer::publishPosition() {
  if (engine_) setPositionSecs(engine_->positionSecs());
}

void MeetingAudioPlayer::setTrackMode(AudioTrackMode mode) {
  if (mode == trackMode_) return;
  trackMode_ = mode;
  applyTrackMode();
  Q_EMIT trackModeChanged();
}

void MeetingAudioPlayer::applyTrackMode() {
  if (engine_) engine_->setGains(gainsFor(trackMode_));
}

QList<float> MeetingAudioPlayer::normalized(QList<float> values) {
  if (values.isEmpty()) return values;
  const float peak = *std::ranges::max_element(values);
  if (!(peak > 0.05F)) return values;
  const float scale = 1.0F / peak;
  for (float& value : values) value = std::min(value * scale, 1.0F);
  return values;
}

void MeetingAudioPlayer::setIsPlaying(bool value) {
  if (std::exchange(isPlaying_, value) != value) Q_EMIT isPlayingChanged();
}

void MeetingAudioPlayer::setDurationSecs(double value) {
  if (std::exchange(durationSecs_, value) != value) Q_EMIT durationSecsChanged();
}

void MeetingAudioPlayer::setPositionSecs(double value) {
  if (std::exchange(positionSecs_, value) != value) Q_EMIT positionSecsChanged();
}

void MeetingAudioPlayer::setLoadedMeetingID(const std::optional<QString>& value) {
  if (std::exchange(loadedMeetingID_, value) != value) Q_EMIT loadedMeetingIDChanged();
}

void MeetingAudioPlayer::setLoadError(const std::optional<QString>& value) {
  if (std::exchange(loadError_, value) != value) Q_EMIT loadErrorChanged();
}

void MeetingAudioPlayer::setWaveforms(const QList<float>& mic, const QList<float>& sys, TrackExtents extents) {
  // Before the change signals, which the views redraw on.
  waveformExtents_ = extents;
  if (std::exchange(micWaveform_, mic) != mic) Q_EMIT micWaveformChanged();
  if (std::exchange(sysWaveform_, sys) != sys) Q_EMIT sysWaveformChanged();
}

void MeetingAudioPlayer::setIsLoadingWaveforms(bool value) {
  if (std::exchange(isLoadingWaveforms_, value) != value) Q_EMIT isLoadingWaveformsChanged();
}

void MeetingAudioPlayer::setHasVideo(bool value) {
  if (std::exchange(hasVideo_, value) != value) Q_EMIT hasVideoChanged();
}

void MeetingAudioPlayer::setVideoPoppedOut(bool poppedOut) {
  if (std::exchange(videoPoppedOut_, poppedOut) != poppedOut) Q_EMIT videoPoppedOutChanged();
}

}  // namespace minutari::app
