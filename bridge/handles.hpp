#pragma once

// The handles the core gives out: every owned record, list and text is registered until it is released, so
// a handle that was never issued, was already released or belongs to a list is refused instead of touching
// memory that is not what the caller thinks. Every exported call also catches everything here: no exception
// crosses into the caller.

#include "bridge/generated/record_types.hpp"

#include <cstddef>
#include <exception>
#include <initializer_list>
#include <string>
#include <typeindex>
#include <utility>

namespace minutari::bridge {

// Writes "minutari: <symbol>: <problem>" to standard error; the caller then answers as for a failure.
void refuse(const char* symbol, const std::string& problem);

void register_handle(const void* handle, std::type_index type);
// Whether `handle` is a live handle of `type`; when it is, it is unregistered.
bool unregister_handle(const void* handle, std::type_index type);
bool is_live_handle(const void* handle, std::type_index type);
// Handles given out and not yet released; tests check that it returns to zero.
std::size_t live_handle_count();

template <class T>
T* issue(T&& value) {
  auto* handle = new T(std::move(value));
  register_handle(handle, typeid(T));
  return handle;
}

// Releases an owned handle, or refuses one that is not live.
template <class T>
void release(T* handle, const char* symbol) {
  if (handle == nullptr) return refuse(symbol, "null handle");
  if (!unregister_handle(handle, typeid(T))) return refuse(symbol, "not a live handle (released already, or borrowed)");
  delete handle;
}

// Takes the ownership of a live handle back: the value moves out and the handle is gone.
template <class T>
bool reclaim(T* handle, T& into) {
  if (handle == nullptr || !unregister_handle(handle, typeid(T))) return false;
  into = std::move(*handle);
  delete handle;
  return true;
}

CoreString* new_text(std::string bytes);
CoreResult* failed_result(std::string message);

// Getters: a null record, or a computed field that could not be worked out, gives a zero value or an empty
// text.
template <class Record, class Read>
auto read_value(const Record* record, const char* symbol, Read read) -> decltype(read(*record)) {
  if (record == nullptr) {
    refuse(symbol, "null handle");
    return {};
  }
  try {
    return read(*record);
  } catch (const std::exception& error) {
    refuse(symbol, std::string("internal error: ") + error.what());
    return {};
  }
}

// Texts handed out are UTF-8 whatever the library holds (a library written by another program may hold
// anything): ill-formed sequences become U+FFFD. Paths are handed out with their bytes: a name the file
// system holds in another encoding must still reach its file.
std::string lossy_utf8(std::string bytes);

template <class Record, class Read>
CoreString* read_text(const Record* record, const char* symbol, Read read) {
  return new_text(lossy_utf8(read_value(record, symbol, read)));
}

template <class Record, class Read>
CoreString* read_path(const Record* record, const char* symbol, Read read) {
  return new_text(read_value(record, symbol, read));
}

// What a text argument holds: a text, which the core may store and hand out again, must be UTF-8; a path
// keeps whatever bytes the file system uses.
enum class ArgumentBytes { utf8, any };

// A text argument, taken over by the call: its bytes move out and its handle is released at once, whatever
// the call then does. A handle that is not live, or a text argument (not a path) that is not UTF-8, is
// refused and the call answers as for a failure.
class TakenText {
 public:
  TakenText(CoreString* handle, const char* symbol, const char* argument, ArgumentBytes bytes = ArgumentBytes::utf8);
  // Empty when the argument was taken; else why it was refused.
  const std::string& refusal() const { return refusal_; }
  std::string take() { return std::move(bytes_); }

 private:
  std::string bytes_;
  std::string refusal_;
};

// Runs `call` unless a text argument was refused; an exception, or a refused argument, gives `failure`.
template <class Call, class Failure>
auto guard(const char* symbol, std::initializer_list<const TakenText*> texts, Call call, Failure failure)
    -> decltype(call()) {
  try {
    for (const TakenText* text : texts) {
      if (!text->refusal().empty()) return failure(text->refusal());
    }
    return call();
  } catch (const std::exception& error) {
    refuse(symbol, std::string("internal error: ") + error.what());
    return failure(std::string("internal error: ") + error.what());
  } catch (...) {
    refuse(symbol, "internal error");
    return failure("internal error");
  }
}

template <class Call>
void guard_void(const char* symbol, std::initializer_list<const TakenText*> texts, Call call) {
  guard(symbol, texts, [&] { call(); return 0; }, [](const std::string&) { return 0; });
}

}  // namespace minutari::bridge
