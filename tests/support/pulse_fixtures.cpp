#include "tests/support/pulse_fixtures.hpp"

#include "tests/support/audio_server.hpp"
#include "tests/support/process.hpp"
#include "tests/support/wait.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace minutari::test {

std::string unique_name(std::string_view stem) {
  static std::atomic<int> counter{0};
  return std::string(stem) + "_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
}

std::string pactl(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{"/usr/bin/pactl"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const auto run = run_process(argv);
  if (run.exit_code != 0) throw std::runtime_error("pactl failed: " + run.err);
  return run.out;
}

void unload_modules_with(const std::string& argument) {
  std::istringstream modules(pactl({"list", "short", "modules"}));
  std::string line;
  while (std::getline(modules, line)) {
    if (line.find(argument) != std::string::npos) pactl({"unload-module", line.substr(0, line.find('\t'))});
  }
}

PulseModule::PulseModule(const std::vector<std::string>& load_arguments) : device_(load_device(load_arguments)) {}

PulseModule::~PulseModule() {
  try {
    unload();
  } catch (...) {
    // The module's server may be gone already (a private daemon that was killed).
  }
}

void PulseModule::unload() {
  if (!device_) return;
  const auto device = *device_;
  device_.reset();
  unload_device(device);
}

SineSource::SineSource(std::string description, uint32_t rate)
    : name_(unique_name("sine")),
      description_(std::move(description)),
      module_({"module-sine-source", "source_name=" + name_, "rate=" + std::to_string(rate),
               "source_properties='device.description=\"" + description_ + "\"'"}) {}

PipeSource::PipeSource(std::string description, std::string_view format, uint16_t channels, uint32_t rate)
    : name_(unique_name("pipe")),
      description_(std::move(description)),
      module_({"module-pipe-source", "source_name=" + name_, "file=" + (dir_ / "fifo").string(),
               "format=" + std::string(format), "channels=" + std::to_string(channels),
               "rate=" + std::to_string(rate),
               "source_properties='device.description=\"" + description_ + "\"'"}) {
  // Writing into a fifo whose reader left must fail, not end the test process.
  signal(SIGPIPE, SIG_IGN);
  fifo_ = open((dir_ / "fifo").c_str(), O_WRONLY | O_NONBLOCK);
  if (fifo_ < 0) throw std::runtime_error("cannot open the pipe source's fifo");
  fcntl(fifo_, F_SETFL, fcntl(fifo_, F_GETFL) & ~O_NONBLOCK);
}

PipeSource::~PipeSource() { close(fifo_); }

void PipeSource::feed(std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    const auto written = ::write(fifo_, bytes.data(), bytes.size());
    if (written <= 0) throw std::runtime_error("cannot write into the pipe source's fifo");
    bytes = bytes.subspan(static_cast<size_t>(written));
  }
}

PrivatePulseServer::PrivatePulseServer(const std::vector<std::string>& modules) : modules_(modules) { launch(); }

void PrivatePulseServer::restart() {
  kill();
  launch();
}

void PrivatePulseServer::launch() {
  const auto socket = on_pipewire() ? launch_pipewire_daemons() : launch_pulse_daemon();
  if (!server_env_) {
    server_env_.emplace("PULSE_SERVER", "unix:" + socket.string());
    pipewire_env_.emplace("PIPEWIRE_RUNTIME_DIR", dir_.path().string());
  }
  const bool up = wait_until([&] {
    if (!std::filesystem::exists(socket)) return false;
    return run_process({"/usr/bin/pactl", "info"}).exit_code == 0;
  });
  if (!up) {
    kill();
    std::ostringstream text;
    for (const auto* name : {"log", "output"}) {
      std::ifstream file(dir_ / name);
      if (file) text << file.rdbuf();
    }
    throw std::runtime_error("the private audio server did not start: " + text.str());
  }
  if (!on_pipewire()) return;
  try {
    load_pipewire_modules();
  } catch (...) {
    kill();
    throw;
  }
}

std::filesystem::path PrivatePulseServer::launch_pulse_daemon() {
  const auto socket = dir_ / "native";
  // A killed daemon leaves its socket behind; the new one would take the stale file for a server.
  std::filesystem::remove(socket);
  std::vector<std::string> argv{"/usr/bin/pulseaudio",
                                "--daemonize=no",
                                "--exit-idle-time=-1",
                                "--realtime=no",
                                "--high-priority=no",
                                "-n",
                                "--log-target=file:" + (dir_ / "log").string(),
                                "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket.string()};
  for (const auto& module : modules_) argv.push_back("--load=" + module);

  // The shared daemon's runtime folder would make this one believe it runs already.
  const std::string folder = dir_.path().string();
  pids_.push_back(spawn_audio_daemon(
      argv, {{"HOME", folder}, {"XDG_RUNTIME_DIR", folder}, {"PULSE_RUNTIME_PATH", folder}}, dir_ / "output"));
  return socket;
}

std::filesystem::path PrivatePulseServer::launch_pipewire_daemons() {
  auto launched = launch_pipewire(dir_.path(), modules_);
  pids_ = std::move(launched.pids);
  start_tones_ = std::move(launched.start_tones);
  return dir_ / "pulse" / "native";
}

// The devices are there from the server's start; WirePlumber, which chooses the defaults there, is given the
// time to see them. Until WirePlumber has published its "default" metadata, the PulseAudio server answers a
// test's own choice of a default device with "Not supported", so that is awaited too, with devices or
// without.
void PrivatePulseServer::load_pipewire_modules() {
  pipewire_devices_ = start_tones_();
  bool sink = false;
  bool source = false;
  for (const auto& module : modules_) {
    const auto name = module.substr(0, module.find(' '));
    sink = sink || name == "module-null-sink";
    source = source || name.ends_with("-source");
  }
  const auto chosen = [](const char* what) { return run_process({"/usr/bin/pactl", what}).out; };
  const auto defaults_published = [] {
    return run_process({"/usr/bin/pw-metadata", "-n", "default"}).out.find("Found \"default\" metadata") != std::string::npos;
  };
  const bool settled = wait_until([&] {
    if (!defaults_published()) return false;
    const auto default_sink = chosen("get-default-sink");
    const auto default_source = chosen("get-default-source");
    // Until then, the placeholder "@DEFAULT_…@" names a default of a kind there is a device of.
    const bool sink_chosen = !default_sink.starts_with("@DEFAULT");
    const bool source_chosen = !default_source.starts_with("@DEFAULT") && default_source.find(".monitor") == std::string::npos;
    return (!sink || sink_chosen) && (!source || source_chosen);
  });
  if (!settled) throw std::runtime_error("WirePlumber chose no default devices on the private PipeWire");
}

PrivatePulseServer::~PrivatePulseServer() { kill(); }

void PrivatePulseServer::kill() {
  for (const pid_t pid : pids_) ::kill(pid, SIGKILL);
  for (const pid_t pid : pids_) waitpid(pid, nullptr, 0);
  pids_.clear();
  for (const auto& device : pipewire_devices_) release_device(device);
  pipewire_devices_.clear();
}

CapturedStdout::CapturedStdout() {
  std::fflush(stdout);
  saved_ = dup(STDOUT_FILENO);
  const int file = open((dir_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (saved_ < 0 || file < 0 || dup2(file, STDOUT_FILENO) < 0) throw std::runtime_error("cannot redirect stdout");
  close(file);
}

CapturedStdout::~CapturedStdout() {
  std::fflush(stdout);
  dup2(saved_, STDOUT_FILENO);
  close(saved_);
  // The test framework reports failures on standard output too: what was caught is shown after all.
  std::fputs(text().c_str(), stdout);
}

std::string CapturedStdout::text() const {
  std::fflush(stdout);
  std::ifstream in(dir_ / "stdout", std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace minutari::test
