#include "app/platform/pulse/AudioProcesses.h"

#include "app/platform/pulse/AudioDevices.h"
#include "app/platform/pulse/PulseConnection.h"

#include <pulse/pulseaudio.h>

#include <QSet>

namespace minutari::app::AudioProcesses {

namespace {

struct Request {
  PulseConnection* connection;
  QMap<int64_t, AudioProcess> processes;
  QSet<uint32_t> monitorSources;
};

QString property(const pa_proplist* properties, const char* key) {
  const char* value = pa_proplist_gets(properties, key);
  return value == nullptr ? QString() : QString::fromUtf8(value);
}

// The process a stream belongs to, made on first sight; null when the stream names no pid.
AudioProcess* processOf(Request& request, const pa_proplist* properties) {
  QString pidText = property(properties, "pipewire.sec.pid");
  if (pidText.isEmpty()) pidText = property(properties, PA_PROP_APPLICATION_PROCESS_ID);
  bool numeric = false;
  const int64_t pid = pidText.toLongLong(&numeric);
  if (!numeric || pid <= 0) return nullptr;
  auto found = request.processes.find(pid);
  if (found == request.processes.end()) {
    found = request.processes.insert(pid, AudioProcess{.pid = pid,
                                                       .binary = property(properties, PA_PROP_APPLICATION_PROCESS_BINARY),
                                                       .flatpakID = property(properties, "pipewire.access.portal.app_id")});
  }
  return &*found;
}

void onSource(pa_context*, const pa_source_info* info, int eol, void* userdata) {
  auto* request = static_cast<Request*>(userdata);
  if (eol == 0 && info != nullptr && info->monitor_of_sink != PA_INVALID_INDEX) request->monitorSources.insert(info->index);
  if (eol != 0) request->connection->signal();
}

void onSinkInput(pa_context*, const pa_sink_input_info* info, int eol, void* userdata) {
  auto* request = static_cast<Request*>(userdata);
  if (eol != 0) return request->connection->signal();
  if (info == nullptr) return;
  AudioProcess* process = processOf(*request, info->proplist);
  if (process == nullptr) return;
  if (info->corked == 0) process->outputRunning = true;
  const uint32_t device = deviceIDOfSink(info->sink);
  if (!process->outputDevices.contains(device)) process->outputDevices.append(device);
}

void onSourceOutput(pa_context*, const pa_source_output_info* info, int eol, void* userdata) {
  auto* request = static_cast<Request*>(userdata);
  if (eol != 0) return request->connection->signal();
  if (info == nullptr) return;
  AudioProcess* process = processOf(*request, info->proplist);
  if (process == nullptr) return;
  const bool onMonitor = request->monitorSources.contains(info->source);
  if (onMonitor) process->inputOnMonitor = true;
  if (info->corked == 0 && info->mute == 0 && !onMonitor) process->inputRunning = true;
}

// The processes with streams as the server lists them over `connection`; none when a list fails.
std::optional<QMap<int64_t, AudioProcess>> listOver(PulseConnection& connection) {
  PulseConnection::Lock lock(connection);
  Request request{.connection = &connection, .processes = {}, .monitorSources = {}};
  pa_context* context = connection.context();
  const bool read =
      connection.wait(pa_context_get_source_info_list(context, &onSource, &request), "pa_context_get_source_info_list") &&
      connection.wait(pa_context_get_sink_input_info_list(context, &onSinkInput, &request),
                      "pa_context_get_sink_input_info_list") &&
      connection.wait(pa_context_get_source_output_info_list(context, &onSourceOutput, &request),
                      "pa_context_get_source_output_info_list");
  if (!read) return std::nullopt;
  return request.processes;
}

}  // namespace

QMap<int64_t, AudioProcess> byPid() {
  PulseConnection connection;
  if (!connection.connect()) return {};
  return listOver(connection).value_or(QMap<int64_t, AudioProcess>());
}

}  // namespace minutari::app::AudioProcesses

namespace minutari::app {

AudioProcessReader::AudioProcessReader() = default;
AudioProcessReader::~AudioProcessReader() = default;

std::optional<QMap<int64_t, AudioProcess>> AudioProcessReader::read() {
  if (connection_ && lost_.load()) {
    connection_.reset();
    return std::nullopt;
  }
  if (!connection_) {
    auto connection = std::make_unique<PulseConnection>();
    if (!connection->connect()) return std::nullopt;
    lost_.store(false);
    {
      PulseConnection::Lock lock(*connection);
      connection->onLost([this] { lost_.store(true); });
    }
    connection_ = std::move(connection);
  }
  auto processes = AudioProcesses::listOver(*connection_);
  if (!processes) connection_.reset();
  return processes;
}

}  // namespace minutari::app
