#include "tests/system/Conversation.h"

#include "tests/support/audio_signals.hpp"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <cstdint>
#include <span>
#include <vector>

namespace minutari::system_test {

QString conversation(const QTemporaryDir& dir) {
  const QStringList turns{
      QStringLiteral("Good morning everyone, thanks for joining the weekly planning call."),
      QStringLiteral("Morning. I have the numbers from last week and they look better than expected."),
      QStringLiteral("Great. Let us go through the launch checklist first and then the budget."),
      QStringLiteral("The checklist is nearly done. We still need the final review of the release notes."),
  };
  QByteArray samples;
  for (int round = 0; round < 3; ++round) {
    for (qsizetype turn = 0; turn < turns.size(); ++turn) {
      const QString wav = dir.filePath(QStringLiteral("turn.wav"));
      QProcess speak;
      speak.start(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), turn % 2 ? QStringLiteral("en+f4") : QStringLiteral("en+m3"),
                                                 QStringLiteral("-w"), wav, turns.at(turn)});
      if (!speak.waitForFinished(60'000) || speak.exitCode() != 0) return {};
      QFile file(wav);
      if (!file.open(QIODevice::ReadOnly)) return {};
      samples += file.readAll().mid(44);
      samples += QByteArray(22050, '\0');
    }
  }
  const QString path = dir.filePath(QStringLiteral("conversation.raw"));
  QFile out(path);
  return out.open(QIODevice::WriteOnly) && out.write(samples) == samples.size() ? path : QString();
}

QString toneRecording(const QTemporaryDir& dir, const QString& name, double seconds, double hz, double amplitude) {
  return rawRecording(dir, name, test::tone_i16(static_cast<std::size_t>(22050 * seconds), 1, hz, amplitude, 22050));
}

QString rawRecording(const QTemporaryDir& dir, const QString& name, std::span<const int16_t> samples) {
  const QString path = dir.filePath(name);
  QFile file(path);
  const auto bytes = std::as_bytes(std::span(samples));
  const bool written = file.open(QIODevice::WriteOnly) &&
                       file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) ==
                           static_cast<qint64>(bytes.size());
  return written ? path : QString();
}

QStringList conversationStream() {
  return {QStringLiteral("--playback"), QStringLiteral("--format=s16le"), QStringLiteral("--rate=22050"),
          QStringLiteral("--channels=1")};
}

QStringList conversationPlayback(const QString& path) { return conversationStream() << path; }

}  // namespace minutari::system_test
