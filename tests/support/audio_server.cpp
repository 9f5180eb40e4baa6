#include "tests/support/audio_server.hpp"

#include "tests/support/process.hpp"
#include "tests/support/wait.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>
#include <stdexcept>

namespace minutari::test {
namespace {

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string run(const std::vector<std::string>& argv) {
  const auto result = run_process(argv);
  if (result.exit_code != 0) throw std::runtime_error(argv.front() + " failed: " + result.err);
  return trimmed(result.out);
}

// "a=1 b='x y' c=\"z\"" as {a: 1, b: x y, c: z}.
std::map<std::string, std::string> key_values(const std::string& text) {
  std::map<std::string, std::string> values;
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    const auto equals = text.find('=', at);
    if (equals == std::string::npos) break;
    const auto key = text.substr(at, equals - at);
    at = equals + 1;
    if (at < text.size() && (text[at] == '\'' || text[at] == '"')) {
      const auto close = text.find(text[at], at + 1);
      values[key] = text.substr(at + 1, close - at - 1);
      at = close == std::string::npos ? text.size() : close + 1;
    } else {
      const auto end = std::min(text.find(' ', at), text.size());
      values[key] = text.substr(at, end - at);
      at = end;
    }
  }
  return values;
}

std::string joined(const std::vector<std::string>& words, size_t from) {
  std::string text;
  for (size_t i = from; i < words.size(); ++i) text += (text.empty() ? "" : " ") + words[i];
  return text;
}

// A null sink whose node is a source is PipeWire's null source.
std::vector<std::string> pipewire_null_source(const std::map<std::string, std::string>& arguments) {
  std::string properties = "media.class=Audio/Source/Virtual";
  if (arguments.contains("source_properties")) properties += " " + arguments.at("source_properties");
  return {"module-null-sink", "sink_name=" + arguments.at("source_name"), "sink_properties='" + properties + "'"};
}

// A device as PipeWire's PulseAudio server makes it: the module and its arguments, and for a sine source the
// folder of the pipe its tone goes into.
struct PipeWireDevice {
  std::vector<std::string> load_arguments;
  std::filesystem::path fifo_folder;
  std::string rate;
};

// PipeWire's PulseAudio server has no sine source, and PipeWire's own test tone stalls once a stream on it
// has stopped and started again: a pipe source fed the tone by a process of the test's own, under the
// source's name and description.
PipeWireDevice pipewire_sine_source(const std::map<std::string, std::string>& arguments) {
  const auto rate = arguments.contains("rate") ? arguments.at("rate") : "44100";
  std::string folder_template = (std::filesystem::temp_directory_path() / "minutari-sine-XXXXXX").string();
  if (mkdtemp(folder_template.data()) == nullptr) throw std::runtime_error("cannot make the sine source's folder");
  const std::filesystem::path folder = folder_template;
  std::string properties = "device.description=\"Sine source at 440 Hz\"";
  if (arguments.contains("source_properties")) properties = arguments.at("source_properties");
  return {.load_arguments = {"module-pipe-source", "source_name=" + arguments.at("source_name"),
                             "file=" + (folder / "fifo").string(), "format=float32le", "channels=1", "rate=" + rate,
                             "source_properties='" + properties + "'"},
          .fifo_folder = folder,
          .rate = rate};
}

// PulseAudio's load arguments as PipeWire's PulseAudio server takes them.
PipeWireDevice pipewire_device(const std::vector<std::string>& load_arguments) {
  const auto arguments = key_values(joined(load_arguments, 1));
  if (load_arguments.front() == "module-sine-source") return pipewire_sine_source(arguments);
  if (load_arguments.front() == "module-null-source") return {.load_arguments = pipewire_null_source(arguments)};
  return {.load_arguments = load_arguments};
}

bool wait_for_file(const std::filesystem::path& file) {
  return wait_until([&] { return std::filesystem::exists(file); });
}

bool wait_for_output(const std::filesystem::path& log, const std::string& text) {
  return wait_until([&] {
    std::ifstream in(log);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return written.find(text) != std::string::npos;
  });
}

// Starts feeding a sine source its tone, once its server has made its fifo; the source plays silence until
// the tone is in.
LoadedDevice with_tone(LoadedDevice device, const PipeWireDevice& made) {
  device.fifo_folder = made.fifo_folder;
  if (made.fifo_folder.empty()) return device;
  const auto log = made.fifo_folder / "feeder.log";
  device.tone_feeder = spawn_audio_daemon(
      {"/usr/bin/python3", MINUTARI_TEST_SUPPORT_DIR "/sine_feeder.py", (made.fifo_folder / "fifo").string(), made.rate},
      {}, log);
  if (!wait_for_output(log, "playing")) {
    release_device(device);
    throw std::runtime_error("the sine source's tone did not start");
  }
  return device;
}

// `text` as a string of PipeWire's configuration language.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// PipeWire's PulseAudio server as the distribution sets it up, but loading these devices where the
// distribution loads its stand-in "Dummy Output" for desktops without a sink: like a PulseAudio daemon
// given its modules on the command line, it has them before its first client.
void write_pipewire_pulse_config(const std::filesystem::path& folder, const std::vector<PipeWireDevice>& devices) {
  std::filesystem::create_directories(folder);
  std::ofstream config(folder / "pipewire-pulse.conf");
  config << "context.spa-libs = { audio.convert.* = audioconvert/libspa-audioconvert support.* = support/libspa-support }\n"
            "context.modules = [\n"
            "  { name = libpipewire-module-rt args = { nice.level = -11 } flags = [ ifexists nofail ] }\n"
            "  { name = libpipewire-module-protocol-native }\n"
            "  { name = libpipewire-module-client-node }\n"
            "  { name = libpipewire-module-adapter }\n"
            "  { name = libpipewire-module-metadata }\n"
            "  { name = libpipewire-module-protocol-pulse }\n"
            "]\n"
            "pulse.properties = { server.address = [ \"unix:native\" ] }\n"
            "pulse.cmd = [\n";
  for (const auto& device : devices)
    config << "  { cmd = \"load-module\" args = " << quoted(joined(device.load_arguments, 0)) << " }\n";
  config << "]\n";
}

// The tests of the "pipewire" label reach the PipeWire instance that scripts/services.sh started; set before
// main, so that every client library and child process sees it from the start.
const bool pipewire_selected = [] {
  if (!on_pipewire()) return false;
  const char* server = std::getenv("MINUTARI_PIPEWIRE_SERVER");
  const char* runtime = std::getenv("MINUTARI_PIPEWIRE_RUNTIME");
  // Without the instance the tests fail against no server rather than pass against PulseAudio.
  setenv("PULSE_SERVER", server ? server : "unix:/nonexistent/pipewire-not-started", 1);
  setenv("PIPEWIRE_RUNTIME_DIR", runtime ? runtime : "/nonexistent", 1);
  unsetenv("PULSE_RUNTIME_PATH");
  return true;
}();

}  // namespace

pid_t spawn_audio_daemon(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                         const std::filesystem::path& log) {
  EnvironmentChanges changes;
  for (const char* name : {"PULSE_SERVER", "PULSE_RUNTIME_PATH", "DISPLAY", "DBUS_SESSION_BUS_ADDRESS"}) changes[name] = std::nullopt;
  for (const auto& [name, value] : env) changes[name] = value;
  return spawn_tied(argv, changes, log);
}

bool on_pipewire() {
  const char* server = std::getenv("MINUTARI_TEST_AUDIO_SERVER");
  return server && std::strcmp(server, "pipewire") == 0;
}

LoadedDevice load_device(const std::vector<std::string>& load_arguments) {
  if (on_pipewire() && !load_arguments.empty()) {
    const auto device = pipewire_device(load_arguments);
    std::vector<std::string> argv{"/usr/bin/pactl", "load-module"};
    argv.insert(argv.end(), device.load_arguments.begin(), device.load_arguments.end());
    try {
      return with_tone({.id = run(argv)}, device);
    } catch (...) {
      if (!device.fifo_folder.empty()) std::filesystem::remove_all(device.fifo_folder);
      throw;
    }
  }
  std::vector<std::string> argv{"/usr/bin/pactl", "load-module"};
  argv.insert(argv.end(), load_arguments.begin(), load_arguments.end());
  return {.id = run(argv)};
}

void unload_device(const LoadedDevice& device) {
  run({"/usr/bin/pactl", "unload-module", device.id});
  release_device(device);
}

void release_device(const LoadedDevice& device) {
  if (device.tone_feeder > 0) {
    kill(device.tone_feeder, SIGKILL);
    waitpid(device.tone_feeder, nullptr, 0);
  }
  if (!device.fifo_folder.empty()) std::filesystem::remove_all(device.fifo_folder);
}

LaunchedPipeWire launch_pipewire(const std::filesystem::path& runtime, const std::vector<std::string>& modules) {
  // WirePlumber ends at once without a session bus.
  const auto bus_config = runtime / "bus.conf";
  std::ofstream(bus_config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                               "<busconfig><type>session</type><listen>unix:path="
                            << (runtime / "bus").string()
                            << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                               "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                               "<allow own=\"*\"/></policy></busconfig>\n";
  const std::map<std::string, std::string> env{
      {"XDG_RUNTIME_DIR", runtime.string()},         {"PIPEWIRE_RUNTIME_DIR", runtime.string()},
      {"HOME", runtime.string()},                    {"XDG_CONFIG_HOME", (runtime / "config").string()},
      {"XDG_STATE_HOME", (runtime / "state").string()}, {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (runtime / "bus").string()}};
  std::vector<PipeWireDevice> devices;
  for (const auto& module : modules) {
    const auto space = module.find(' ');
    std::vector<std::string> load_arguments{module.substr(0, space)};
    if (space != std::string::npos) load_arguments.push_back(module.substr(space + 1));
    devices.push_back(pipewire_device(load_arguments));
  }
  write_pipewire_pulse_config(runtime / "config" / "pipewire", devices);
  LaunchedPipeWire launched{.pids = {}, .start_tones = [devices] {
                              std::vector<LoadedDevice> playing;
                              for (const auto& device : devices) playing.push_back(with_tone({}, device));
                              return playing;
                            }};
  auto& pids = launched.pids;
  const auto log = runtime / "log";
  for (const auto& stale : {"bus", "pipewire-0", "pulse/native"}) std::filesystem::remove(runtime / stale);
  pids.push_back(spawn_audio_daemon({"dbus-daemon", "--nofork", "--config-file=" + bus_config.string()}, env, log));
  if (!wait_for_file(runtime / "bus")) return launched;
  pids.push_back(spawn_audio_daemon({"pipewire"}, env, log));
  if (!wait_for_file(runtime / "pipewire-0")) return launched;
  pids.push_back(spawn_audio_daemon({"wireplumber"}, env, log));
  pids.push_back(spawn_audio_daemon({"pipewire-pulse"}, env, log));
  return launched;
}

}  // namespace minutari::test
