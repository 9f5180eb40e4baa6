#include "app/platform/pulse/SinkQueries.h"

#include <pulse/pulseaudio.h>

#include <cstring>

namespace minutari::app::pulse {

namespace {

bool isVirtualSink(const pa_sink_info& info) {
  const char* deviceClass = pa_proplist_gets(info.proplist, PA_PROP_DEVICE_CLASS);
  const bool soundClass = deviceClass != nullptr && std::strcmp(deviceClass, "sound") == 0;
  return (info.flags & PA_SINK_HARDWARE) == 0 && !soundClass;
}

OutputDeviceDetail detailOf(const pa_sink_info& info) {
  const uint32_t id = deviceIDOfSink(info.index);
  QString name = QString::fromUtf8(info.description != nullptr ? info.description : "");
  if (name.isEmpty()) name = QStringLiteral("Device %1").arg(id);
  return {.device = {.id = id, .uid = QString::fromUtf8(info.name), .name = name, .isVirtual = isVirtualSink(info)},
          .monitorSource = QString::fromUtf8(info.monitor_source_name != nullptr ? info.monitor_source_name : "")};
}

struct SinkRequest {
  PulseConnection* connection;
  QList<OutputDeviceDetail> sinks;
  bool done = false;
};

void onSink(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
  auto* request = static_cast<SinkRequest*>(userdata);
  if (eol == 0 && info != nullptr) request->sinks.append(detailOf(*info));
  if (eol != 0) request->done = true;
  request->connection->signal();
}

std::expected<OutputDeviceDetail, QString> single(std::expected<void, QString> waited, SinkRequest& request,
                                                   const char* call) {
  if (!waited) return std::unexpected(waited.error());
  if (request.sinks.isEmpty()) return std::unexpected(QStringLiteral("%1 failed: No such entity").arg(QLatin1StringView(call)));
  return request.sinks.first();
}

}  // namespace

QString namedDefault(const char* reported) {
  const QString name = QString::fromUtf8(reported != nullptr ? reported : "");
  if (name == QLatin1StringView("@DEFAULT_SINK@") || name == QLatin1StringView("@DEFAULT_SOURCE@")) return {};
  return name;
}

std::expected<QList<OutputDeviceDetail>, QString> listSinks(PulseConnection& connection) {
  SinkRequest request{.connection = &connection, .sinks = {}};
  auto waited = connection.wait(pa_context_get_sink_info_list(connection.context(), &onSink, &request),
                                "pa_context_get_sink_info_list");
  if (!waited) return std::unexpected(waited.error());
  return request.sinks;
}

std::expected<OutputDeviceDetail, QString> sinkByIndex(PulseConnection& connection, uint32_t index) {
  SinkRequest request{.connection = &connection, .sinks = {}};
  auto waited = connection.wait(pa_context_get_sink_info_by_index(connection.context(), index, &onSink, &request),
                                "pa_context_get_sink_info_by_index");
  return single(std::move(waited), request, "pa_context_get_sink_info_by_index");
}

std::expected<OutputDeviceDetail, QString> sinkByName(PulseConnection& connection, const QString& name) {
  SinkRequest request{.connection = &connection, .sinks = {}};
  const QByteArray utf8 = name.toUtf8();
  auto waited = connection.wait(
      pa_context_get_sink_info_by_name(connection.context(), utf8.constData(), &onSink, &request),
      "pa_context_get_sink_info_by_name");
  return single(std::move(waited), request, "pa_context_get_sink_info_by_name");
}

std::expected<QString, QString> defaultSinkName(PulseConnection& connection) {
  struct Request {
    PulseConnection* connection;
    QString name;
  } request{&connection, {}};
  auto waited = connection.wait(
      pa_context_get_server_info(
          connection.context(),
          [](pa_context*, const pa_server_info* info, void* userdata) {
            auto* request = static_cast<Request*>(userdata);
            if (info != nullptr) request->name = namedDefault(info->default_sink_name);
            request->connection->signal();
          },
          &request),
      "pa_context_get_server_info");
  if (!waited) return std::unexpected(waited.error());
  return request.name;
}

}  // namespace minutari::app::pulse
