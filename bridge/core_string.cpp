// The owned text of the interface and its borrowed views.
#include "bridge/handles.hpp"

#include "core/text.hpp"

#include <cstring>
#include <string_view>

using namespace minutari::bridge;

namespace {

std::string_view bytes_of(CoreStr text) { return {reinterpret_cast<const char*>(text.ptr), text.len}; }

CoreStr view_of(std::string_view bytes) { return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}; }

const CoreString* checked(const CoreString* text, const char* symbol) {
  if (text == nullptr) refuse(symbol, "null handle");
  return text;
}

}  // namespace

extern "C" {

CoreString* CoreString_new(void) noexcept { return new_text({}); }

CoreString* CoreString_new_with_str(CoreStr text) noexcept {
  if (text.ptr == nullptr && text.len != 0) {
    refuse("CoreString_new_with_str", "null data with a length");
    return new_text({});
  }
  return new_text(text.len == 0 ? std::string() : std::string(bytes_of(text)));
}

size_t CoreString_len(const CoreString* text) noexcept {
  return checked(text, "CoreString_len") == nullptr ? 0 : text->bytes.size();
}

CoreStr CoreString_as_str(const CoreString* text) noexcept {
  if (checked(text, "CoreString_as_str") == nullptr) return view_of({});
  return view_of(text->bytes);
}

CoreStr CoreString_trim(const CoreString* text) noexcept {
  if (checked(text, "CoreString_trim") == nullptr) return view_of({});
  return view_of(minutari::text::trim_white_space_view(text->bytes));
}

void CoreString_free(CoreString* text) noexcept { release(text, "CoreString_free"); }

bool CoreStr_partial_eq(CoreStr a, CoreStr b) noexcept {
  return a.len == b.len && (a.len == 0 || std::memcmp(a.ptr, b.ptr, a.len) == 0);
}

}  // extern "C"
