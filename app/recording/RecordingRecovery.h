#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace minutari::app {

// Saves, at start-up, the recordings an earlier run left unfinished when it ended without stopping them: one
// after another on the pool, each finished by the core as a normal stop would have finished it. What it is
// doing is shown as the processing status; a saved meeting is queued for transcription.
class RecordingRecovery : public QObject {
  Q_OBJECT

 public:
  struct Services {
    // Shows the progress text; none when recovery has ended.
    std::function<void(std::optional<QString>)> showStatus;
    // A meeting was saved.
    std::function<void(const QString& meetingID)> recovered;
    // Whether a saved meeting is kept waiting for its transcription from the moment it is stored.
    bool transcribe = true;
  };

  explicit RecordingRecovery(Services services, QObject* parent = nullptr);

  // Lists the unfinished meetings and recovers them; nothing happens while a recovery runs.
  void start();
  bool isRunning() const { return running_; }

  // "Recovering an interrupted recording…", or with the number of them when several remain.
  static QString statusText(qsizetype remaining);

 Q_SIGNALS:
  void finished();

 private:
  void recoverNext();

  Services services_;
  QStringList waiting_;
  bool running_ = false;
};

}  // namespace minutari::app
