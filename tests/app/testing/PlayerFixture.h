#pragma once

#include "app/player/MeetingAudioPlayer.h"
#include "app/library/LibraryTypes.h"
#include "tests/app/fake_core/FakeCore.h"
#include "tests/support/gate.hpp"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace minutari::test {

// Appends `value` to `bytes` in little-endian order, as WAV files hold numbers.
template <class Number>
void putLittleEndian(QByteArray& bytes, Number value) {
  const Number little = qToLittleEndian(value);
  bytes.append(reinterpret_cast<const char*>(&little), sizeof little);
}

// A playback copy: 16-bit PCM at 48 kHz, every sample `level` (a steady value is easy to find again in
// the mix); silent copies are written sparse, so long meetings cost nothing.
void writeSteadyWav(const QString& path, double secs, float level, uint16_t channels = 1);

// A stored track as the recorder writes it: Ogg Opus of these 48 kHz samples, interleaved when stereo.
void writeStoredTrack(const QString& path, const std::vector<int16_t>& samples, uint16_t channels = 1);

// The stored tracks of test meetings. The core's decoding is scripted: each track's copy is a WAV made up
// front, handed out at once, after a latch opens, or refused.
class ScriptedPlayback {
 public:
  explicit ScriptedPlayback(fake::FakeCore& core);

  // Tracks of these lengths whose copies hold the given steady levels.
  app::Meeting meeting(const QString& id, double micSecs, double sysSecs, float micLevel = 0.25F,
                        float sysLevel = 0.5F);
  // The copy of `track` is handed out only once the returned gate opens.
  std::shared_ptr<Gate> latch(const QString& track);
  // The peaks of `track` are handed out only once the returned gate opens.
  std::shared_ptr<Gate> latchPeaks(const QString& track);
  void failDecoding(const QString& track, const std::string& message);
  // The copy handed out for `track` is this file instead.
  void replaceCopy(const QString& track, const QString& copy);
  void setPeaks(const QString& track, std::vector<float> peaks);
  QString dir() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
  std::mutex mutex_;
  std::map<std::string, std::string> copies_;
  std::map<std::string, std::shared_ptr<Gate>> latches_;
  std::map<std::string, std::shared_ptr<Gate>> peakLatches_;
  std::map<std::string, std::string> failures_;
  std::map<std::string, std::vector<float>> peaks_;
};

// Until the player is playable or has failed.
[[nodiscard]] bool waitForLoad(const app::MeetingAudioPlayer& player);
// Loads the meeting and waits until it plays and its waveforms are in, or the load failed.
bool loadFully(app::MeetingAudioPlayer& player, const app::Meeting& meeting);

}  // namespace minutari::test
