#pragma once

#include "tests/support/audio_server.hpp"
#include "tests/support/env.hpp"
#include "tests/support/temp_dir.hpp"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// PulseAudio fixtures. Tests of several processes share the daemon that scripts/test starts, so every
// fixture loads modules of its own under names no other process uses and unloads them at scope exit;
// what the shared daemon must not see (no input at all, a server that dies) runs on a private daemon.
namespace minutari::test {

// `stem` with this process's id and a counter: unique across the test processes sharing the daemon.
std::string unique_name(std::string_view stem);

// Runs `pactl` with these arguments against PULSE_SERVER and returns its standard output; throws when it fails.
std::string pactl(const std::vector<std::string>& arguments);
// Unloads every module loaded with this argument ("source_name=headset"), as unplugging its device does.
void unload_modules_with(const std::string& argument);

// A module loaded for the scope; throws when it cannot be loaded.
class PulseModule {
 public:
  explicit PulseModule(const std::vector<std::string>& load_arguments);
  ~PulseModule();
  PulseModule(const PulseModule&) = delete;
  PulseModule& operator=(const PulseModule&) = delete;

  // Unloads early, as when a device is unplugged.
  void unload();

 private:
  std::optional<LoadedDevice> device_;
};

// A sine source (440 Hz, amplitude 0.5, mono float) with a unique name and the given description.
class SineSource {
 public:
  explicit SineSource(std::string description, uint32_t rate = 48000);
  const std::string& name() const { return name_; }
  const std::string& description() const { return description_; }
  void unplug() { module_.unload(); }

 private:
  std::string name_;
  std::string description_;
  PulseModule module_;
};

// A source that delivers exactly what the test writes into its fifo.
class PipeSource {
 public:
  PipeSource(std::string description, std::string_view format, uint16_t channels, uint32_t rate = 48000);
  ~PipeSource();
  PipeSource(const PipeSource&) = delete;
  PipeSource& operator=(const PipeSource&) = delete;

  const std::string& name() const { return name_; }
  const std::string& description() const { return description_; }

  // Writes raw samples into the fifo; the server reads it all the time, so a full fifo only waits.
  void feed(std::span<const std::byte> bytes);
  template <class Sample>
  void feed_samples(const std::vector<Sample>& samples) {
    feed(std::as_bytes(std::span(samples)));
  }

 private:
  TempDir dir_;
  std::string name_;
  std::string description_;
  PulseModule module_;
  int fifo_ = -1;
};

// An audio server of the test's own (a PulseAudio daemon, or the PipeWire stack under the "pipewire" label),
// with the given extra modules ("module-null-sink sink_name=x"); PULSE_SERVER points at it for its lifetime.
class PrivatePulseServer {
 public:
  explicit PrivatePulseServer(const std::vector<std::string>& modules);
  ~PrivatePulseServer();
  PrivatePulseServer(const PrivatePulseServer&) = delete;
  PrivatePulseServer& operator=(const PrivatePulseServer&) = delete;

  // Ends the daemon at once, as a crash would.
  void kill();
  // Kills the daemon and starts a new one on the same socket with the same modules, as a desktop's audio
  // server comes back after a crash.
  void restart();
  // The server's processes (the daemon, or PipeWire's), to stop and continue them as a stall does.
  const std::vector<pid_t>& pids() const { return pids_; }

 private:
  void launch();
  std::filesystem::path launch_pulse_daemon();
  std::filesystem::path launch_pipewire_daemons();
  void load_pipewire_modules();

  std::vector<std::string> modules_;
  TempDir dir_;
  std::vector<pid_t> pids_;
  std::function<std::vector<LoadedDevice>()> start_tones_;
  std::vector<LoadedDevice> pipewire_devices_;
  std::optional<ScopedEnv> server_env_;
  std::optional<ScopedEnv> pipewire_env_;
};

// Redirects this process's standard output (where the core logger writes) into a file for the scope.
class CapturedStdout {
 public:
  CapturedStdout();
  ~CapturedStdout();
  CapturedStdout(const CapturedStdout&) = delete;
  CapturedStdout& operator=(const CapturedStdout&) = delete;

  std::string text() const;

 private:
  TempDir dir_;
  int saved_ = -1;
};

}  // namespace minutari::test
