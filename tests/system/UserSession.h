#pragma once

#include "tests/app/testing/OwnedProcess.h"
#include "tests/support/pulse_fixtures.hpp"

#include <QProcess>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace minutari::system_test {

// A user of the desktop session the test services run: a home folder and XDG folders of the test's own,
// so the application keeps its library, its settings file and its user defaults there, and an audio server
// of its own (a null output and a sine microphone), so that streams and default devices of the tests
// running beside it never reach its recordings.
class UserSession {
 public:
  // Where the application's library lies: "<home>/data" is its XDG_DATA_HOME, or the folder "donn\xe9es"
  // inside it, whose name is not UTF-8 (as a system in Latin-1 named it). `libraryDir` and the rest name the
  // library in UTF-8 either way: the test reads it through a link beside that folder.
  enum class DataHome { utf8, latin1 };

  // `microphone` is the audio server's module of the one input.
  explicit UserSession(const std::string& microphone = "module-sine-source source_name=mic",
                       DataHome dataHome = DataHome::utf8);
  // `devices`: the audio server's modules besides the speakers, such as an input of its own that a player
  // feeds through a sink of its own.
  explicit UserSession(const std::vector<std::string>& devices);
  ~UserSession();
  UserSession(const UserSession&) = delete;
  UserSession& operator=(const UserSession&) = delete;
  DataHome dataHome() const { return dataHome_; }
  // The library folder as the application names it: its bytes.
  QByteArray libraryBytes() const;
  // A meeting's file as the library stores it in `column` ("mic_path", ...), named for the test's tools: through
  // the link when it lies under the folder that is not UTF-8. Empty when there is no such meeting.
  QString storedFile(const QString& meeting, const QString& column) const;

  QString home() const { return home_.path(); }
  // The application's library folder, "<XDG_DATA_HOME>/Minutari".
  QString libraryDir() const;
  QString databasePath() const;
  QString audioDir() const;
  // The audio server dies, as in a crash, taking every stream with it.
  void killAudioServer() { audio_->kill(); }
  // The audio server starts again on the same socket with the same devices, as a desktop's comes back.
  void restartAudioServer() { audio_->restart(); }
  // The audio server's processes.
  const std::vector<pid_t>& audioServerPids() const { return audio_->pids(); }
  // The environment the application starts in; `extra` holds "NAME=value" entries, a bare NAME sets "".
  QProcessEnvironment environment(const QStringList& extra) const;

 private:
  UserSession(const std::vector<std::string>& devices, DataHome dataHome);

  QTemporaryDir home_;
  DataHome dataHome_;
  std::unique_ptr<test::PrivatePulseServer> audio_;
};

// One run of the built `minutari` executable, its log in the session's home. A run still going at the end
// of the scope is killed.
class MinutariRun {
 public:
  MinutariRun(const UserSession& session, const QStringList& extra);
  ~MinutariRun();
  MinutariRun(const MinutariRun&) = delete;
  MinutariRun& operator=(const MinutariRun&) = delete;

  qint64 pid() const { return process_.processId(); }
  bool running() const { return process_.state() != QProcess::NotRunning; }
  [[nodiscard]] bool waitForExit(int ms);
  int exitCode() const { return process_.exitCode(); }
  // SIGKILL, as a crash or a power cut ends it: nothing of the application runs any more.
  void kill();
  // Sends `signal` (SIGTERM as a logout or shutdown sends it, SIGHUP, SIGINT) and returns at once.
  void signal(int signal);
  // What it wrote to standard output and standard error so far.
  QString log() const;

 private:
  QString logPath_;
  minutari::test::OwnedProcess process_;
};

// Polls `condition` every quarter second until it holds or `limitMs` have passed; some checks start a process
// or read the database.
[[nodiscard]] bool waitUntil(const std::function<bool()>& condition, int limitMs);

// The meeting the application is recording, once its microphone track holds `seconds`; empty when none does
// within a minute.
QString meetingRecordingFor(const UserSession& user, double seconds);

// Writes the application's settings file before it starts, as a user who set these settings earlier left it.
bool writeSettings(const UserSession& user, const QJsonObject& settings);
// Writes the application's small preferences (its QSettings file) before it starts, as a user who set them
// earlier left them.
bool writeUserDefaults(const UserSession& user, const QVariantMap& defaults);

}  // namespace minutari::system_test
