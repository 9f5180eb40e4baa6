#include "core/api_keys.hpp"

#include <map>
#include <mutex>
#include <shared_mutex>

namespace minutari::settings {
namespace {

struct KeyStore {
  std::shared_mutex lock;
  std::map<std::string, std::string, std::less<>> keys;
};

KeyStore& API_KEYS() {
  // Never destroyed: detached threads may still look keys up while the process exits.
  static KeyStore* store = new KeyStore();
  return *store;
}

}  // namespace

void set_api_key(std::string_view provider, std::string_view key) {
  auto& store = API_KEYS();
  std::unique_lock lock(store.lock);
  if (key.empty()) {
    if (auto entry = store.keys.find(provider); entry != store.keys.end()) store.keys.erase(entry);
  } else {
    store.keys.insert_or_assign(std::string(provider), std::string(key));
  }
}

std::optional<std::string> get_api_key(std::string_view provider) {
  auto& store = API_KEYS();
  std::shared_lock lock(store.lock);
  if (auto entry = store.keys.find(provider); entry != store.keys.end()) return entry->second;
  return std::nullopt;
}

bool has_api_key(std::string_view provider) {
  auto& store = API_KEYS();
  std::shared_lock lock(store.lock);
  return store.keys.contains(provider);
}

}  // namespace minutari::settings
