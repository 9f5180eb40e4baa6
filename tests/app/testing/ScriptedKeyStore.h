#pragma once

#include "app/platform/secrets/KeychainStore.h"

#include <QMap>
#include <QStringList>

namespace minutari::app {

// A key store in memory that can be made unavailable, and remembers what was written to it.
class ScriptedKeyStore : public KeyStore {
 public:
  StoredKey get(const QString& provider) override {
    if (!available) return {StoredKey::State::unavailable, {}};
    if (!keys.contains(provider)) return {StoredKey::State::absent, {}};
    return {StoredKey::State::present, keys.value(provider)};
  }
  bool set(const QString& provider, const QString& value) override {
    writes.append(provider + QStringLiteral("=") + value);
    if (!available) return false;
    if (value.isEmpty()) {
      keys.remove(provider);
    } else {
      keys.insert(provider, value);
    }
    return true;
  }

  bool available = true;
  QMap<QString, QString> keys;
  QStringList writes;
};

}  // namespace minutari::app
