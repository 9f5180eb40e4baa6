#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace minutari::app {

// A process as the audio server sees it, from its playback streams (sink inputs) and recording streams
// (source outputs).
struct AudioProcess {
  int64_t pid = 0;
  QString binary;
  // The Flatpak application id of a sandboxed client; empty otherwise.
  QString flatpakID;
  // Some playback stream of the process is not corked.
  bool outputRunning = false;
  // Some recording stream of the process is neither corked nor muted and reads a real source, not a
  // monitor of an output.
  bool inputRunning = false;
  // Some recording stream of the process reads a monitor: the server moved it there when its microphone
  // went away, or it records what the machine plays. Says nothing about the user's microphone.
  bool inputOnMonitor = false;
  // The output devices its playback streams go to, in the server's order.
  QList<uint32_t> outputDevices;
};

namespace AudioProcesses {

// The processes with streams, by pid; a stream whose client reports no pid is left out. PipeWire's own
// `pipewire.sec.pid` wins over the client's claim, since a Flatpak client reports its sandbox's pid.
// Empty when the server cannot be reached in time.
QMap<int64_t, AudioProcess> byPid();

}  // namespace AudioProcesses

class PulseConnection;

// The processes with streams, read again and again over one connection to the audio server, so that a
// server that went away between two reads is noticed even when it is back by the second (pipewire-pulse
// restarts within a second): each of its clients lost every stream then.
class AudioProcessReader {
 public:
  AudioProcessReader();
  ~AudioProcessReader();
  AudioProcessReader(const AudioProcessReader&) = delete;
  AudioProcessReader& operator=(const AudioProcessReader&) = delete;

  // As `AudioProcesses::byPid`; none when the server cannot be reached or went away since the last read.
  std::optional<QMap<int64_t, AudioProcess>> read();

 private:
  std::unique_ptr<PulseConnection> connection_;
  // Set on the connection's own thread when the server drops it.
  std::atomic<bool> lost_ = false;
};

}  // namespace minutari::app
