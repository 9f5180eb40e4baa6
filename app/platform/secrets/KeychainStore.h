#pragma once

#include <QString>

namespace minutari::app {

// A cloud provider's API key as the store answered for it. Only `absent` means the user has no key:
// `unavailable` (no Secret Service, a locked or refused keyring) says nothing about the key.
struct StoredKey {
  enum class State { present, absent, unavailable };
  State state = State::absent;
  QString value;
  bool operator==(const StoredKey&) const = default;
};

// Where the API keys are kept, one item per provider ("openai", "anthropic").
class KeyStore {
 public:
  virtual ~KeyStore() = default;
  virtual StoredKey get(const QString& provider) = 0;
  // Stores `value` as the provider's key, or removes the key when `value` is empty; false (and logged)
  // when the store refused.
  virtual bool set(const QString& provider, const QString& value) = 0;
};

// The user's keyring through the Secret Service (libsecret): one item per provider with the attributes
// service = the application's fixed id and account = the provider.
class KeychainStore : public KeyStore {
 public:
  static constexpr const char* service = "app.minutari.Minutari";

  StoredKey get(const QString& provider) override;
  bool set(const QString& provider, const QString& value) override;
};

}  // namespace minutari::app
