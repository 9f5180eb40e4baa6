#include "app/platform/reminders/EdsTaskLists.h"

#include <libecal/libecal.h>

#include <chrono>
#include <memory>
#include <thread>

namespace minutari::app {
namespace {

constexpr const char* registryService = "org.gnome.evolution.dataserver.Sources5";
// Connecting a client waits this long for its backend to come online: not at all (0 would wait forever).
constexpr guint32 noWait = static_cast<guint32>(-1);

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using Owned = std::unique_ptr<T, ObjectUnref>;

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using OwnedError = std::unique_ptr<GError, ErrorFree>;

struct TextFree {
  void operator()(gchar* text) const { g_free(text); }
};
using OwnedText = std::unique_ptr<gchar, TextFree>;

EdsError edsError(const GError* error) {
  if (error == nullptr) return EdsError{.message = QStringLiteral("unknown error")};
  return EdsError{QString::fromUtf8(g_quark_to_string(error->domain)), error->code, QString::fromUtf8(error->message)};
}

std::expected<Owned<ECalClient>, EdsError> connectClient(ESource* source) {
  GError* failure = nullptr;
  Owned<ECalClient> client(
      E_CAL_CLIENT(e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_TASKS, noWait, nullptr, &failure)));
  const OwnedError error(failure);
  if (!client) return std::unexpected(edsError(error.get()));
  return client;
}

// The list's client, and whether it can be written to. The calendar factory starts and stops the backends
// as clients come and go; caught in between, a connection can fail or open a writable list read-only for a
// moment, so a second and third connection a little later decide.
std::expected<Owned<ECalClient>, EdsError> writableClient(ESource* source, bool& readOnly) {
  constexpr int attempts = 3;
  constexpr auto pause = std::chrono::milliseconds(200);
  for (int attempt = 1;; ++attempt) {
    auto client = connectClient(source);
    readOnly = client && e_client_is_readonly(E_CLIENT(client->get()));
    if ((client && !readOnly) || attempt == attempts) return client;
    std::this_thread::sleep_for(pause);
  }
}

QString displayName(ESource* source) { return QString::fromUtf8(e_source_get_display_name(source)); }

}  // namespace

EdsTaskLists::EdsTaskLists() : context_(g_main_context_new()) { g_main_context_push_thread_default(context_); }

EdsTaskLists::~EdsTaskLists() {
  if (registry_ != nullptr) g_object_unref(registry_);
  readNews();
  g_main_context_pop_thread_default(context_);
  g_main_context_unref(context_);
}

void EdsTaskLists::readNews() {
  while (g_main_context_iteration(context_, FALSE)) {
  }
}

bool EdsTaskLists::registryOnBus() {
  const Owned<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) return false;
  GVariant* reply = g_dbus_connection_call_sync(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", registryService),
                                                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  if (reply == nullptr) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned != FALSE;
}

std::expected<void, EdsError> EdsTaskLists::connect() {
  if (registry_ != nullptr) return {};
  GError* failure = nullptr;
  if (!registryOnBus()) {
    // The registry's client settles for an empty registry when its service cannot be started: start it
    // here, so that its absence is the failure it is.
    const Owned<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure));
    GVariant* started = bus ? g_dbus_connection_call_sync(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                          "org.freedesktop.DBus", "StartServiceByName",
                                                          g_variant_new("(su)", registryService, 0U), G_VARIANT_TYPE("(u)"),
                                                          G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &failure)
                            : nullptr;
    if (started == nullptr) {
      const OwnedError error(failure);
      if (error) g_dbus_error_strip_remote_error(error.get());
      return std::unexpected(edsError(error.get()));
    }
    g_variant_unref(started);
  }
  registry_ = e_source_registry_new_sync(nullptr, &failure);
  const OwnedError error(failure);
  if (registry_ == nullptr) return std::unexpected(edsError(error.get()));
  return {};
}

QList<TaskList> EdsTaskLists::writableLists() {
  QList<TaskList> lists;
  if (registry_ == nullptr) return lists;
  readNews();
  const Owned<ESource> fallback(e_source_registry_ref_default_task_list(registry_));
  GList* sources = e_source_registry_list_enabled(registry_, E_SOURCE_EXTENSION_TASK_LIST);
  for (GList* item = sources; item != nullptr; item = item->next) {
    auto* source = E_SOURCE(item->data);
    bool readOnly = true;
    if (!writableClient(source, readOnly) || readOnly) continue;
    QString sourceTitle;
    if (const gchar* parentID = e_source_get_parent(source)) {
      if (const Owned<ESource> parent(e_source_registry_ref_source(registry_, parentID)); parent) {
        sourceTitle = displayName(parent.get());
      }
    }
    lists.append(TaskList{.id = QString::fromUtf8(e_source_get_uid(source)),
                          .title = displayName(source),
                          .sourceTitle = sourceTitle,
                          .isDefault = fallback && e_source_equal(source, fallback.get())});
  }
  g_list_free_full(sources, g_object_unref);
  return lists;
}

std::expected<QString, TaskCreationFailure> EdsTaskLists::createTask(const QString& listID, const QString& summary,
                                                                     const QString& description) {
  const auto unavailable = std::unexpected(TaskCreationFailure{.listUnavailable = true});
  if (registry_ == nullptr) return unavailable;
  readNews();
  const Owned<ESource> source(e_source_registry_ref_source(registry_, listID.toUtf8().constData()));
  if (!source || !e_source_has_extension(source.get(), E_SOURCE_EXTENSION_TASK_LIST) ||
      !e_source_registry_check_enabled(registry_, source.get())) {
    return unavailable;
  }
  bool readOnly = true;
  auto client = writableClient(source.get(), readOnly);
  if (!client) return std::unexpected(TaskCreationFailure{.error = client.error()});
  if (readOnly) return unavailable;

  const Owned<ICalComponent> task(i_cal_component_new_vtodo());
  const OwnedText uid(e_util_generate_uid());
  i_cal_component_set_uid(task.get(), uid.get());
  i_cal_component_set_summary(task.get(), summary.toUtf8().constData());
  i_cal_component_set_description(task.get(), description.toUtf8().constData());
  gchar* storedUid = nullptr;
  GError* failure = nullptr;
  const bool created = e_cal_client_create_object_sync(client->get(), task.get(), E_CAL_OPERATION_FLAG_NONE,
                                                       &storedUid, nullptr, &failure);
  const OwnedError error(failure);
  const OwnedText stored(storedUid);
  if (!created) return std::unexpected(TaskCreationFailure{.error = edsError(error.get())});
  return QString::fromUtf8(stored ? stored.get() : uid.get());
}

}  // namespace minutari::app
