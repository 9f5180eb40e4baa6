#pragma once

#include "app/player/AudioTrackMode.h"
#include "app/player/CompositionEngine.h"
#include "app/library/LibraryTypes.h"
#include "app/platform/pulse/AudioOutput.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace minutari::app {

class MeetingVideo;

// Plays one meeting of the library: its microphone and system tracks mixed on one timeline, with its
// window video kept in step, and the two tracks' peak waveforms. Loading runs its slow steps on the pool;
// after each one it checks that it is still the load started last, and a superseded load ends there
// without a trace. An output that cannot be opened, or that its audio server took away, is tried again
// every few seconds, from where playback was, so the meeting plays again once the server is back.
// Everything is published and called on the GUI thread.
class MeetingAudioPlayer : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
  Q_PROPERTY(double durationSecs READ durationSecs NOTIFY durationSecsChanged)
  Q_PROPERTY(double positionSecs READ positionSecs NOTIFY positionSecsChanged)
  Q_PROPERTY(std::optional<QString> loadedMeetingID READ loadedMeetingID NOTIFY loadedMeetingIDChanged)
  Q_PROPERTY(std::optional<QString> loadError READ loadError NOTIFY loadErrorChanged)
  Q_PROPERTY(QList<float> micWaveform READ micWaveform NOTIFY micWaveformChanged)
  Q_PROPERTY(QList<float> sysWaveform READ sysWaveform NOTIFY sysWaveformChanged)
  Q_PROPERTY(bool isLoadingWaveforms READ isLoadingWaveforms NOTIFY isLoadingWaveformsChanged)
  Q_PROPERTY(AudioTrackMode trackMode READ trackMode WRITE setTrackMode NOTIFY trackModeChanged)
  Q_PROPERTY(bool hasVideo READ hasVideo NOTIFY hasVideoChanged)
  Q_PROPERTY(bool videoPoppedOut READ videoPoppedOut WRITE setVideoPoppedOut NOTIFY videoPoppedOutChanged)

 public:
  // Makes the output a load plays through; called on a pool thread.
  using OutputFactory = std::function<std::unique_ptr<AudioOutput>()>;

  static constexpr uint32_t waveformBuckets = 800;
  static constexpr int positionIntervalMs = 200;
  static constexpr int reconnectIntervalMs = 2000;

  // Plays through the audio server unless told otherwise.
  explicit MeetingAudioPlayer(OutputFactory outputFactory = {}, QObject* parent = nullptr);
  ~MeetingAudioPlayer() override;

  // Plays the meeting's playback microphone track, its system track and its window video; nothing
  // happens when that meeting is the one loaded last, unless its files are now found under other names.
  void load(const Meeting& meeting);
  void seek(int64_t ms);
  // The same seek in seconds: clamped to the meeting, not-a-number taken as 0.
  void seekToSecs(double secs);
  void scheduleSeek(int64_t ms, const QString& meetingID);
  void togglePlayPause();

  bool isPlaying() const { return isPlaying_; }
  double durationSecs() const { return durationSecs_; }
  double positionSecs() const { return positionSecs_; }
  const std::optional<QString>& loadedMeetingID() const { return loadedMeetingID_; }
  const std::optional<QString>& loadError() const { return loadError_; }
  const QList<float>& micWaveform() const { return micWaveform_; }
  const QList<float>& sysWaveform() const { return sysWaveform_; }
  // How much of the meeting's time each waveform spans; changes with the waveforms.
  TrackExtents waveformExtents() const { return waveformExtents_; }
  bool isLoadingWaveforms() const { return isLoadingWaveforms_; }
  AudioTrackMode trackMode() const { return trackMode_; }
  void setTrackMode(AudioTrackMode mode);
  bool hasVideo() const { return hasVideo_; }
  bool videoPoppedOut() const { return videoPoppedOut_; }
  void setVideoPoppedOut(bool poppedOut);

  // Whether a meeting is ready to play (the tracks are mixed and the output is open).
  bool isPlayable() const { return engine_ != nullptr; }
  // The loaded meeting's window video; none without one or before the load has got that far.
  MeetingVideo* video() const { return video_.get(); }

  // Each peak divided by the largest when that exceeds 0.05, capped at 1.
  static QList<float> normalized(QList<float> values);

 Q_SIGNALS:
  void isPlayingChanged();
  void durationSecsChanged();
  void positionSecsChanged();
  void loadedMeetingIDChanged();
  void loadErrorChanged();
  void micWaveformChanged();
  void sysWaveformChanged();
  void isLoadingWaveformsChanged();
  void trackModeChanged();
  void hasVideoChanged();
  void videoPoppedOutChanged();
  // The loaded meeting's video appeared or went.
  void videoChanged();

 private:
  struct Opened;
  using EndHandler = std::function<void(const CompositionEngine* engine)>;
  using LostHandler = std::function<void()>;

  // The two steps of a load on a pool thread, the meeting checked in between: the two tracks opened, then
  // the video and the output opened and the engine made of them all.
  static std::shared_ptr<Opened> openTracks(const FilePath& micPath, const FilePath& sysPath);
  static void openOnPool(Opened& opened, const FilePath& windowPath, const OutputFactory& factory, EndHandler onEnd,
                         LostHandler onLost);

  bool isCurrent(const QString& meetingID) const { return loadedMeetingID_ == meetingID; }
  // Loads `meeting_` as the load numbered `serial`.
  void startLoad();
  void openComposition(uint64_t serial, const std::shared_ptr<Opened>& opened);
  void install(Opened& opened);
  void loadWaveforms(uint64_t serial);
  void failLoad(const QString& reason);
  // The loaded meeting again, on a new output, from where it was heard.
  void reconnect();
  void outputLost(uint64_t serial);
  void tearDown();
  void applyTrackMode();
  void reachedEnd(const CompositionEngine* engine);
  void publishPosition();

  void setIsPlaying(bool value);
  void setDurationSecs(double value);
  void setPositionSecs(double value);
  void setLoadedMeetingID(const std::optional<QString>& value);
  void setLoadError(const std::optional<QString>& value);
  void setWaveforms(const QList<float>& mic, const QList<float>& sys, TrackExtents extents = {});
  void setIsLoadingWaveforms(bool value);
  void setHasVideo(bool value);

  OutputFactory outputFactory_;
  // The meeting loaded last, its tracks under the names it was last given with.
  std::optional<Meeting> meeting_;
  // Counts the loads started; a load's steps go on only while it is the last one.
  uint64_t loadSerial_ = 0;
  // Where playback goes on once a new output is open.
  std::optional<double> resumeAtSecs_;
  QTimer reconnectTimer_;
  bool isPlaying_ = false;
  double durationSecs_ = 0;
  double positionSecs_ = 0;
  std::optional<QString> loadedMeetingID_;
  std::optional<QString> loadError_;
  QList<float> micWaveform_;
  QList<float> sysWaveform_;
  TrackExtents waveformExtents_;
  bool isLoadingWaveforms_ = false;
  AudioTrackMode trackMode_ = AudioTrackMode::both;
  bool hasVideo_ = false;
  bool videoPoppedOut_ = false;
  std::optional<int64_t> queuedSeekMs_;
  std::optional<QString> queuedSeekMeetingID_;
  // The engine outlives the video, whose thread reads the engine's clock.
  std::unique_ptr<CompositionEngine> engine_;
  std::unique_ptr<MeetingVideo> video_;
  QTimer positionTimer_;
};

}  // namespace minutari::app
