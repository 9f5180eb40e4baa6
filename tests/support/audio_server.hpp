#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The audio server the tests talk to: the PulseAudio daemon, or PipeWire through its PulseAudio server
// when the test runs with MINUTARI_TEST_AUDIO_SERVER=pipewire (ctest's "pipewire" label). Both are driven
// with PulseAudio's module names; where PipeWire has no such module, the same device is made its own way.
namespace minutari::test {

bool on_pipewire();

// Starts one of the tests' own audio daemons, or a helper of theirs, with `env` set and off the test's own
// audio server, display and session bus, so that it claims no name another test's daemon or the session's
// own holds. It ends with the test process; its output is appended to `log`.
pid_t spawn_audio_daemon(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                         const std::filesystem::path& log);

// A device loaded from PulseAudio's load arguments ("module-null-sink", "sink_name=x", ...): a module of the
// server, on PipeWire the nearest module its PulseAudio server has where it lacks this one.
struct LoadedDevice {
  // The module's index.
  std::string id;
  // On PipeWire, a sine source's pipe and the process that feeds it the tone.
  pid_t tone_feeder = 0;
  std::filesystem::path fifo_folder;
};
LoadedDevice load_device(const std::vector<std::string>& load_arguments);
void unload_device(const LoadedDevice& device);
// Ends what the device kept beside its server, for a device whose server has gone.
void release_device(const LoadedDevice& device);

// PipeWire, WirePlumber and PipeWire's PulseAudio server on a session bus of their own, all under
// `runtime`, each ending with the test process; the PulseAudio socket is `runtime`/pulse/native. The server
// loads `modules` ("module-null-sink sink_name=x", PulseAudio's names) at its start, before any client.
struct LaunchedPipeWire {
  std::vector<pid_t> pids;
  // Once the server answers: feeds its sine sources their tone. What it returns goes with the server.
  std::function<std::vector<LoadedDevice>()> start_tones;
};
LaunchedPipeWire launch_pipewire(const std::filesystem::path& runtime, const std::vector<std::string>& modules);

}  // namespace minutari::test
