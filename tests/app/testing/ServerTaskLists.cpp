#include "tests/app/testing/ServerTaskLists.h"

#include "app/library/RemindersExporter.h"
#include "tests/app/testing/Wait.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <libecal/libecal.h>

#include <memory>

namespace minutari::test {

QString unique(const char* text) {
  return QString::fromLatin1(text) + QLatin1Char(' ') + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
}

bool refreshUntil(app::RemindersExporter& exporter, const std::function<bool()>& done, int timeoutMs) {
  // One read of the lists at a time, the next asked for once the last has been applied. Asking for access
  // when it is granted reads the lists again, and says when it has.
  auto applied = std::make_shared<bool>(true);
  return waitFor([&] {
    if (done()) return true;
    if (*applied && exporter.access() == app::RemindersExporter::Access::authorized) {
      *applied = false;
      exporter.requestAccessIfNeeded([applied](bool) { *applied = true; });
    }
    return false;
  }, timeoutMs);
}

ServerTaskLists::ServerTaskLists() : registry_(e_source_registry_new_sync(nullptr, nullptr)) {}

ServerTaskLists::~ServerTaskLists() {
  for (const QString& id : QStringList(made_)) remove(id);
  if (registry_ != nullptr) g_object_unref(registry_);
}

QString ServerTaskLists::make(const QString& title, const char* parent, bool enabled) {
  ESource* source = e_source_new(nullptr, nullptr, nullptr);
  e_source_set_display_name(source, title.toUtf8().constData());
  if (parent != nullptr) e_source_set_parent(source, parent);
  e_source_backend_set_backend_name(E_SOURCE_BACKEND(e_source_get_extension(source, E_SOURCE_EXTENSION_TASK_LIST)), "local");
  e_source_set_enabled(source, enabled);
  return commit(source);
}

QString ServerTaskLists::subscribe(const QString& title, const QString& url) {
  ESource* source = e_source_new(nullptr, nullptr, nullptr);
  e_source_set_display_name(source, title.toUtf8().constData());
  e_source_set_parent(source, "webcal-stub");
  e_source_backend_set_backend_name(E_SOURCE_BACKEND(e_source_get_extension(source, E_SOURCE_EXTENSION_TASK_LIST)), "webcal");
  GUri* uri = g_uri_parse(url.toUtf8().constData(), G_URI_FLAGS_NONE, nullptr);
  EXPECT_NE(uri, nullptr) << url.toStdString();
  e_source_webdav_set_uri(E_SOURCE_WEBDAV(e_source_get_extension(source, E_SOURCE_EXTENSION_WEBDAV_BACKEND)), uri);
  if (uri != nullptr) g_uri_unref(uri);
  return commit(source);
}

QString ServerTaskLists::commit(ESource* source) {
  GError* error = nullptr;
  EXPECT_TRUE(e_source_registry_commit_source_sync(registry_, source, nullptr, &error)) << (error ? error->message : "");
  if (error != nullptr) g_error_free(error);
  const QString id = QString::fromUtf8(e_source_get_uid(source));
  g_object_unref(source);
  made_.append(id);
  return id;
}

void ServerTaskLists::remove(const QString& id) {
  made_.removeAll(id);
  if (ESource* source = e_source_registry_ref_source(registry_, id.toUtf8().constData())) {
    e_source_remove_sync(source, nullptr, nullptr);
    g_object_unref(source);
  }
}

QString ServerTaskLists::displayName(const char* id) {
  ESource* source = e_source_registry_ref_source(registry_, id);
  const QString name = source != nullptr ? QString::fromUtf8(e_source_get_display_name(source)) : QString();
  if (source != nullptr) g_object_unref(source);
  return name;
}

std::optional<std::pair<QString, QString>> ServerTaskLists::task(const QString& listID, const QString& uid) {
  ECalClient* client = connect(listID);
  if (client == nullptr) return std::nullopt;
  ICalComponent* component = nullptr;
  std::optional<std::pair<QString, QString>> found;
  if (e_cal_client_get_object_sync(client, uid.toUtf8().constData(), nullptr, &component, nullptr, nullptr)) {
    found = std::pair(QString::fromUtf8(i_cal_component_get_summary(component)),
                      QString::fromUtf8(i_cal_component_get_description(component)));
    g_object_unref(component);
  }
  g_object_unref(client);
  return found;
}

int ServerTaskLists::tasksCalled(const QString& summary) {
  int count = 0;
  GList* sources = e_source_registry_list_enabled(registry_, E_SOURCE_EXTENSION_TASK_LIST);
  for (GList* item = sources; item != nullptr; item = item->next) {
    ECalClient* client = connect(QString::fromUtf8(e_source_get_uid(E_SOURCE(item->data))));
    if (client == nullptr) continue;
    GSList* tasks = nullptr;
    const QByteArray query = QStringLiteral("(contains? \"summary\" \"%1\")").arg(summary).toUtf8();
    if (e_cal_client_get_object_list_sync(client, query.constData(), &tasks, nullptr, nullptr)) {
      count += static_cast<int>(g_slist_length(tasks));
      g_slist_free_full(tasks, g_object_unref);
    }
    g_object_unref(client);
  }
  g_list_free_full(sources, g_object_unref);
  return count;
}

ECalClient* ServerTaskLists::connect(const QString& listID) {
  ESource* source = e_source_registry_ref_source(registry_, listID.toUtf8().constData());
  if (source == nullptr) return nullptr;
  EClient* client = e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_TASKS, static_cast<guint32>(-1), nullptr, nullptr);
  g_object_unref(source);
  return client != nullptr ? E_CAL_CLIENT(client) : nullptr;
}

}  // namespace minutari::test
