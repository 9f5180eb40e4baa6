#include "app/platform/secrets/KeychainStore.h"

#include "app/support/Logging.h"

#include <libsecret/secret.h>

#include <QStringDecoder>

#include <memory>

namespace minutari::app {

namespace {

const SecretSchema* apiKeySchema() {
  static const SecretSchema schema = {
      "app.minutari.Minutari.ApiKey",
      // Items match by their service and account alone, whichever program stored them.
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using Error = std::unique_ptr<GError, ErrorFree>;

struct ValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};

// The item's attributes; the texts live as long as `account`.
GHashTable* attributesFor(const QByteArray& account) {
  GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
  g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(KeychainStore::service));
  g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(account.constData()));
  return attributes;
}

struct TableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Attributes = std::unique_ptr<GHashTable, TableUnref>;

}  // namespace

StoredKey KeychainStore::get(const QString& provider) {
  const QByteArray account = provider.toUtf8();
  const Attributes attributes(attributesFor(account));
  GError* raw = nullptr;
  const std::unique_ptr<SecretValue, ValueUnref> value(
      secret_password_lookupv_binary_sync(apiKeySchema(), attributes.get(), nullptr, &raw));
  const Error error(raw);
  if (error) {
    qCWarning(lcKeychainStore).noquote() << QStringLiteral("KeychainStore.get(%1) failed: %2")
                                                .arg(provider, QString::fromUtf8(error->message));
    return {StoredKey::State::unavailable, {}};
  }
  if (!value) return {StoredKey::State::absent, {}};
  gsize length = 0;
  const gchar* bytes = secret_value_get(value.get(), &length);
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(QByteArrayView(bytes, static_cast<qsizetype>(length)));
  // Bytes that are no UTF-8 are no key this application stored.
  if (decoder.hasError() || text.isEmpty()) return {StoredKey::State::absent, {}};
  return {StoredKey::State::present, text};
}

bool KeychainStore::set(const QString& provider, const QString& value) {
  const StoredKey current = get(provider);
  if (current.state != StoredKey::State::unavailable && current.value == value) return true;
  const QByteArray account = provider.toUtf8();
  const Attributes attributes(attributesFor(account));
  GError* raw = nullptr;
  if (value.isEmpty()) {
    secret_password_clearv_sync(apiKeySchema(), attributes.get(), nullptr, &raw);
  } else {
    // Storing under the same attributes replaces the item in one step: there is never a moment without it.
    const QByteArray bytes = value.toUtf8();
    const std::unique_ptr<SecretValue, ValueUnref> secret(
        secret_value_new(bytes.constData(), bytes.size(), "text/plain"));
    secret_password_storev_binary_sync(apiKeySchema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                       QStringLiteral("Minutari API key (%1)").arg(provider).toUtf8().constData(),
                                       secret.get(), nullptr, &raw);
  }
  const Error error(raw);
  if (!error) return true;
  qCWarning(lcKeychainStore).noquote() << QStringLiteral("KeychainStore.set(%1) failed: %2")
                                              .arg(provider, QString::fromUtf8(error->message));
  return false;
}

}  // namespace minutari::app
