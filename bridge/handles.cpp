#include "bridge/handles.hpp"

#include "core/text.hpp"

#include <cstdio>
#include <mutex>
#include <unordered_map>

namespace minutari::bridge {

namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<const void*, std::type_index> live;
};

Registry& REGISTRY() {
  // Never destroyed: the application may still release handles while the process exits.
  static auto* registry = new Registry();
  return *registry;
}

}  // namespace

void refuse(const char* symbol, const std::string& problem) {
  std::fprintf(stderr, "minutari: %s: %s\n", symbol, problem.c_str());
}

void register_handle(const void* handle, std::type_index type) {
  auto& registry = REGISTRY();
  std::lock_guard lock(registry.mutex);
  registry.live.insert_or_assign(handle, type);
}

bool unregister_handle(const void* handle, std::type_index type) {
  auto& registry = REGISTRY();
  std::lock_guard lock(registry.mutex);
  auto found = registry.live.find(handle);
  if (found == registry.live.end() || found->second != type) return false;
  registry.live.erase(found);
  return true;
}

bool is_live_handle(const void* handle, std::type_index type) {
  auto& registry = REGISTRY();
  std::lock_guard lock(registry.mutex);
  auto found = registry.live.find(handle);
  return found != registry.live.end() && found->second == type;
}

std::size_t live_handle_count() {
  auto& registry = REGISTRY();
  std::lock_guard lock(registry.mutex);
  return registry.live.size();
}

CoreString* new_text(std::string bytes) { return issue(CoreString{std::move(bytes)}); }

CoreResult* failed_result(std::string message) { return issue(CoreResult{lossy_utf8(std::move(message)), false}); }

std::string lossy_utf8(std::string bytes) { return text::is_utf8(bytes) ? std::move(bytes) : text::valid_utf8(bytes); }

TakenText::TakenText(CoreString* handle, const char* symbol, const char* argument, ArgumentBytes bytes) {
  CoreString text;
  if (!reclaim(handle, text)) {
    refusal_ = std::string("invalid text handle for argument ") + argument;
    refuse(symbol, std::string("argument ") + argument + (handle == nullptr ? ": null handle" : ": not a live text"));
  } else if (bytes == ArgumentBytes::utf8 && !text::is_utf8(text.bytes)) {
    refusal_ = std::string("text that is not UTF-8 for argument ") + argument;
    refuse(symbol, std::string("argument ") + argument + ": text that is not UTF-8");
  } else {
    bytes_ = std::move(text.bytes);
  }
}

}  // namespace minutari::bridge
