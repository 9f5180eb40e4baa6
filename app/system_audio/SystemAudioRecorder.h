#pragma once

#include "app/support/SerialQueue.h"
#include "app/system_audio/AtomicFloat.h"
#include "app/system_audio/SystemTap.h"
#include "app/system_audio/WavWriter.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace minutari::app {

// Records the sound the machine plays into the system WAV of the recording in progress: always
// 48000 Hz 16-bit stereo, whatever the device's own rate, as the server converts. Keeps the level of the
// latest buffer, reports the first buffer once on the GUI thread, and follows a change of output device
// without a gap in the same file. When the device or the server goes away mid-recording, it re-attaches
// to the default output device's monitor as soon as there is one; it gives up after `recoveryLimit`. Through
// any interruption (a lost stream, a stalled process or server, a suspend) the track keeps the meeting's
// time: what the server never delivered becomes silence of that length (see SystemTrackTiming).
class SystemAudioRecorder : public QObject {
  Q_OBJECT

 public:
  using FirstBuffer = std::function<void()>;
  static constexpr std::chrono::milliseconds defaultRecoveryLimit{30000};

  explicit SystemAudioRecorder(QObject* parent = nullptr);
  ~SystemAudioRecorder() override;

  // Starts the capture into the WAV at `path`. `outputDevice` 0 is the default output device. A given
  // pre-armed tap is used when it is still active; if starting with it fails, a fresh tap is tried once.
  std::expected<void, QString> start(const FilePath& path, const TapTarget& target, uint32_t outputDevice,
                                     FirstBuffer onFirstBuffer, std::shared_ptr<SystemTap> preActivatedTap = {});
  // Ends the capture and completes the file; no buffer is written after it returns. Any thread.
  void stop();
  // Moves the capture to another output device, later, on the recorder's queue; on failure the capture
  // stays on the device it had.
  void retarget(uint32_t outputDevice);

  // The root-mean-square level of the latest buffer, 0 to 1; 0 when idle.
  float level() const { return level_.load(); }
  bool isRecording() const { return recording_.load(); }
  // A stretch of the track that holds silence in place of audio that never came, from its start.
  struct Filled {
    std::chrono::milliseconds from;
    std::chrono::milliseconds length;
    bool operator==(const Filled&) const = default;
  };
  // The stretches filled in `track`, in order, while it is the current or last recording's; complete once
  // `stop` has returned. None for any other track: a recording that has just begun, whose capture is still
  // starting, never gets the last one's.
  std::vector<Filled> filled(const FilePath& track) const;
  std::shared_ptr<SystemTap> tap() const;
  FilePath filePath() const;

  // The root-mean-square of interleaved samples, capped at 1; none for no samples.
  static std::optional<float> rmsLevel(std::span<const float> samples);
  // How long a lost capture keeps trying to re-attach before the recording of system audio ends.
  void setRecoveryLimit(std::chrono::milliseconds limit) { recoveryLimit_ = limit; }

 Q_SIGNALS:
  // Emitted on the recorder's queue; connect with the receiver's thread in mind.
  // The server ended the capture: its device went away, or the server itself (`serverLost`).
  void captureInterrupted(bool serverLost);
  // The capture goes on from this device's monitor into the same file.
  void captureResumed(const AudioOutputDevice& device);
  // No device could be re-attached in time; the file holds what came before and the capture has stopped.
  void captureAbandoned(const QString& reason);
  // A buffer could not be written (told once per recording); the ones after it are dropped.
  void captureWriteFailed(const QString& error);

 private:
  std::expected<void, QString> beginCapture(const FilePath& path, const TapTarget& target,
                                            std::shared_ptr<SystemTap> tap, uint32_t outputDevice);
  // On the queue.
  void handle(std::span<const float> samples, SystemTrackTiming::Instant arrivedAt);
  void writeAudio(std::span<const float> samples);
  void writeSilence(uint64_t atFrame, uint64_t frames, bool missed);
  void moveCapture(uint32_t outputDevice);
  void onStreamLost(bool serverLost);
  void reattach();

  mutable std::mutex mutex_;
  std::shared_ptr<SystemTap> tap_;
  FilePath filePath_;
  std::vector<Filled> filled_;
  // Stays true until the file is complete, so that whoever sees the recording end may read the file.
  std::atomic<bool> recording_{false};
  // Taken by the one stop that finishes the file; the tap's end and the user's stop can come at once.
  std::atomic<bool> stopTaken_{true};
  AtomicFloat level_;
  // Touched only on the queue.
  std::unique_ptr<WavWriter> file_;
  SystemTrackTiming timing_{SystemTap::sampleRate, SystemTap::channels};
  SystemTrackTiming::Output toFile_;
  FirstBuffer onFirstBuffer_;
  bool firstBufferFired_ = false;
  // A move asked for while the capture was starting: its first buffers, and with them the recording's start,
  // can come before the start has ended.
  uint32_t moveAfterStart_ = 0;
  bool writeFailed_ = false;
  std::optional<std::chrono::steady_clock::time_point> lostAt_;
  bool lostServer_ = false;
  std::chrono::milliseconds recoveryLimit_ = defaultRecoveryLimit;
  // Last, so that it is destroyed first: what is still queued runs while everything else exists.
  SerialQueue queue_{QStringLiteral("SystemAudioRecorder")};
};

}  // namespace minutari::app
