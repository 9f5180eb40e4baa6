#include "app/platform/pulse/DefaultInputCheck.h"

#include "app/platform/pulse/PulseConnection.h"
#include "app/platform/pulse/SinkQueries.h"

#include <pulse/pulseaudio.h>

namespace minutari::app::pulse {

namespace {

struct InfoRequest {
  PulseConnection* connection;
  QString defaultSource;
  bool monitor = false;
};

std::expected<QString, QString> defaultSourceName(PulseConnection& connection) {
  InfoRequest request{&connection, {}};
  auto waited = connection.wait(
      pa_context_get_server_info(
          connection.context(),
          [](pa_context*, const pa_server_info* info, void* userdata) {
            auto* request = static_cast<InfoRequest*>(userdata);
            if (info != nullptr) request->defaultSource = pulse::namedDefault(info->default_source_name);
            request->connection->signal();
          },
          &request),
      "pa_context_get_server_info");
  if (!waited) return std::unexpected(waited.error());
  return request.defaultSource;
}

std::expected<bool, QString> isMonitor(PulseConnection& connection, const QByteArray& source) {
  InfoRequest request{&connection, {}};
  auto waited = connection.wait(
      pa_context_get_source_info_by_name(
          connection.context(), source.constData(),
          [](pa_context*, const pa_source_info* info, int eol, void* userdata) {
            auto* request = static_cast<InfoRequest*>(userdata);
            if (eol == 0 && info != nullptr) request->monitor = info->monitor_of_sink != PA_INVALID_INDEX;
            request->connection->signal();
          },
          &request),
      "pa_context_get_source_info_by_name");
  if (!waited) return std::unexpected(waited.error());
  return request.monitor;
}

std::expected<void, QString> openStream(PulseConnection& connection, const QByteArray& source) {
  const pa_sample_spec spec{.format = PA_SAMPLE_FLOAT32NE, .rate = 48000, .channels = 1};
  pa_stream* stream = pa_stream_new(connection.context(), "Minutari microphone check", &spec, nullptr);
  if (stream == nullptr) return std::unexpected(connection.failure("pa_stream_new"));
  pa_stream_set_state_callback(
      stream, [](pa_stream*, void* userdata) { static_cast<PulseConnection*>(userdata)->signal(); }, &connection);
  std::expected<void, QString> ready;
  if (pa_stream_connect_record(stream, source.constData(), nullptr, PA_STREAM_NOFLAGS) < 0) {
    ready = std::unexpected(connection.failure("pa_stream_connect_record"));
  } else {
    ready = connection.waitUntilReady(stream, "pa_stream_connect_record");
  }
  pa_stream_set_state_callback(stream, nullptr, nullptr);
  pa_stream_disconnect(stream);
  pa_stream_unref(stream);
  return ready;
}

}  // namespace

std::expected<void, QString> openDefaultInputBriefly() {
  PulseConnection connection;
  if (auto connected = connection.connect(); !connected) return connected;
  PulseConnection::Lock lock(connection);
  const auto name = defaultSourceName(connection);
  if (!name) return std::unexpected(name.error());
  if (name->isEmpty()) return std::unexpected(QStringLiteral("no default input device"));
  const QByteArray source = name->toUtf8();
  const auto monitor = isMonitor(connection, source);
  if (!monitor) return std::unexpected(monitor.error());
  if (*monitor) return std::unexpected(QStringLiteral("no input device: the default input monitors an output"));
  return openStream(connection, source);
}

}  // namespace minutari::app::pulse
