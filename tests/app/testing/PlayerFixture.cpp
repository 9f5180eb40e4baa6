#include "tests/app/testing/PlayerFixture.h"

#include "core/audio/opus_writer.hpp"
#include "tests/app/testing/PulseSinks.h"
#include "tests/support/audio_signals.hpp"

#include <QFile>

#include <cmath>
#include <filesystem>

namespace minutari::test {

void writeSteadyWav(const QString& path, double secs, float level, uint16_t channels) {
  const auto frames = static_cast<quint32>(std::llround(secs * 48000));
  const quint32 dataBytes = frames * 2U * channels;
  QByteArray header("RIFF");
  putLittleEndian<quint32>(header, 36 + dataBytes);
  header.append("WAVEfmt ");
  putLittleEndian<quint32>(header, 16);
  putLittleEndian<quint16>(header, 1);
  putLittleEndian<quint16>(header, channels);
  putLittleEndian<quint32>(header, 48000);
  putLittleEndian<quint32>(header, 48000U * 2U * channels);
  putLittleEndian<quint16>(header, static_cast<quint16>(2 * channels));
  putLittleEndian<quint16>(header, 16);
  header.append("data");
  putLittleEndian<quint32>(header, dataBytes);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write " + path.toStdString());
  file.write(header);
  if (level == 0.0F) {
    file.resize(header.size() + dataBytes);
    return;
  }
  QByteArray data;
  const auto sample = static_cast<qint16>(std::lround(level * 32767));
  for (quint32 i = 0; i < frames * channels; ++i) putLittleEndian<qint16>(data, sample);
  file.write(data);
}

void writeStoredTrack(const QString& path, const std::vector<int16_t>& samples, uint16_t channels) {
  const std::filesystem::path opus = path.toStdString();
  auto wav = opus;
  wav += ".source.wav";
  write_wav_i16(wav, 48000, channels, samples);
  const auto encoded = audio::wav_to_opus(wav, opus);
  std::filesystem::remove(wav);
  if (!encoded) throw std::runtime_error("cannot encode " + opus.string() + ": " + encoded.error().text());
}

namespace {

// Waits at the track's latch, if it has one; the latches' owner holds `mutex` while they change.
void passLatch(std::mutex& mutex, const std::map<std::string, std::shared_ptr<Gate>>& latches, const std::string& track) {
  std::shared_ptr<Gate> gate;
  {
    const std::lock_guard lock(mutex);
    if (auto found = latches.find(track); found != latches.end()) gate = found->second;
  }
  if (gate) gate->pass();
}

std::shared_ptr<Gate> newLatch(std::mutex& mutex, std::map<std::string, std::shared_ptr<Gate>>& latches,
                               const QString& track) {
  const std::lock_guard lock(mutex);
  auto gate = std::make_shared<Gate>();
  latches[track.toStdString()] = gate;
  return gate;
}

}  // namespace

ScriptedPlayback::ScriptedPlayback(fake::FakeCore& core) {
  core.handlers().playback_wav_for_opus = [this](const std::string& track) -> CoreResult {
    passLatch(mutex_, latches_, track);
    const std::lock_guard lock(mutex_);
    if (auto failure = failures_.find(track); failure != failures_.end()) return CoreResult{failure->second, false};
    if (auto copy = copies_.find(track); copy != copies_.end()) return CoreResult{copy->second, true};
    return CoreResult{"no copy for " + track, false};
  };
  core.handlers().waveform_buckets = [this](const std::string& track, uint32_t) {
    passLatch(mutex_, peakLatches_, track);
    const std::lock_guard lock(mutex_);
    auto found = peaks_.find(track);
    return found == peaks_.end() ? std::vector<float>{} : found->second;
  };
}

app::Meeting ScriptedPlayback::meeting(const QString& id, double micSecs, double sysSecs, float micLevel,
                                       float sysLevel) {
  app::Meeting meeting;
  meeting.id = id;
  meeting.micPath = dir_.filePath(id + QStringLiteral(".mic.opus"));
  meeting.playbackMicPath = meeting.micPath;
  meeting.sysPath = dir_.filePath(id + QStringLiteral(".sys.opus"));
  const std::lock_guard lock(mutex_);
  for (const auto& [track, secs, level] : {std::tuple(meeting.playbackMicPath.shown(), micSecs, micLevel),
                                           std::tuple(meeting.sysPath.shown(), sysSecs, sysLevel)}) {
    QFile(track).open(QIODevice::WriteOnly);
    const QString copy = QString(track).replace(QStringLiteral(".opus"), QStringLiteral(".wav"));
    writeSteadyWav(copy, secs, level);
    copies_[track.toStdString()] = copy.toStdString();
  }
  return meeting;
}

std::shared_ptr<Gate> ScriptedPlayback::latch(const QString& track) { return newLatch(mutex_, latches_, track); }

std::shared_ptr<Gate> ScriptedPlayback::latchPeaks(const QString& track) {
  return newLatch(mutex_, peakLatches_, track);
}

void ScriptedPlayback::failDecoding(const QString& track, const std::string& message) {
  const std::lock_guard lock(mutex_);
  failures_[track.toStdString()] = message;
}

void ScriptedPlayback::replaceCopy(const QString& track, const QString& copy) {
  const std::lock_guard lock(mutex_);
  copies_[track.toStdString()] = copy.toStdString();
}

void ScriptedPlayback::setPeaks(const QString& track, std::vector<float> peaks) {
  const std::lock_guard lock(mutex_);
  peaks_[track.toStdString()] = std::move(peaks);
}

bool waitForLoad(const app::MeetingAudioPlayer& player) {
  return waitFor([&] { return player.isPlayable() || player.loadError().has_value(); });
}

bool loadFully(app::MeetingAudioPlayer& player, const app::Meeting& meeting) {
  player.load(meeting);
  return waitForLoad(player) && waitFor([&] { return !player.isLoadingWaveforms(); });
}

}  // namespace minutari::test
