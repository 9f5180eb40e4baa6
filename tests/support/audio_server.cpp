#include "tests/support/audio_server.hpp"

#include "tests/support/process.hpp"
#include "tests/support/wait.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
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
  return {"load-module", "module-null-sink", "sink_name=" + arguments.at("source_name"),
          "sink_properties='" + properties + "'"};
}

pid_t spawn(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
            const std::filesystem::path& log) {
  const pid_t test = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid > 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != test) _exit(1);
  for (const char* name : {"PULSE_SERVER", "PULSE_RUNTIME_PATH", "DISPLAY", "DBUS_SESSION_BUS_ADDRESS"}) unsetenv(name);
  for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
  const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  dup2(out, STDOUT_FILENO);
  dup2(out, STDERR_FILENO);
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

// PipeWire's PulseAudio server has no sine source, and PipeWire's own test tone stalls once a stream on it
// has stopped and started again: a pipe source fed the tone by a process of the test's own, under the
// source's name and description.
LoadedDevice pipewire_sine_source(const std::map<std::string, std::string>& arguments) {
  const auto rate = arguments.contains("rate") ? arguments.at("rate") : "44100";
  std::string folder_template = (std::filesystem::temp_directory_path() / "minutari-sine-XXXXXX").string();
  if (mkdtemp(folder_template.data()) == nullptr) throw std::runtime_error("cannot make the sine source's folder");
  const std::filesystem::path folder = folder_template;
  const auto fifo = folder / "fifo";
  std::string properties = "device.description=\"Sine source at 440 Hz\"";
  if (arguments.contains("source_properties")) properties = arguments.at("source_properties");
  LoadedDevice device{.id = run({"/usr/bin/pactl", "load-module", "module-pipe-source", "source_name=" + arguments.at("source_name"),
                                 "file=" + fifo.string(), "format=float32le", "channels=1", "rate=" + rate,
                                 "source_properties='" + properties + "'"}),
                      .fifo_folder = folder};
  device.tone_feeder = spawn({"/usr/bin/python3", MINUTARI_TEST_SUPPORT_DIR "/sine_feeder.py", fifo.string(), rate}, {},
                             folder / "feeder.log");
  return device;
}

bool wait_for_file(const std::filesystem::path& file) {
  return wait_until([&] { return std::filesystem::exists(file); });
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

bool on_pipewire() {
  const char* server = std::getenv("MINUTARI_TEST_AUDIO_SERVER");
  return server && std::strcmp(server, "pipewire") == 0;
}

LoadedDevice load_device(const std::vector<std::string>& load_arguments) {
  if (on_pipewire() && !load_arguments.empty()) {
    const auto arguments = key_values(joined(load_arguments, 1));
    if (load_arguments.front() == "module-sine-source") return pipewire_sine_source(arguments);
    if (load_arguments.front() == "module-null-source")
      return {.id = run([&] {
                auto argv = pipewire_null_source(arguments);
                argv.insert(argv.begin(), "/usr/bin/pactl");
                return argv;
              }())};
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

std::vector<pid_t> launch_pipewire(const std::filesystem::path& runtime) {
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
  const auto log = runtime / "log";
  std::vector<pid_t> pids;
  for (const auto& stale : {"bus", "pipewire-0", "pulse/native"}) std::filesystem::remove(runtime / stale);
  pids.push_back(spawn({"dbus-daemon", "--nofork", "--config-file=" + bus_config.string()}, env, log));
  if (!wait_for_file(runtime / "bus")) return pids;
  pids.push_back(spawn({"pipewire"}, env, log));
  if (!wait_for_file(runtime / "pipewire-0")) return pids;
  pids.push_back(spawn({"wireplumber"}, env, log));
  pids.push_back(spawn({"pipewire-pulse"}, env, log));
  return pids;
}

}  // namespace minutari::test
